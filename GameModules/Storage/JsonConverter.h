#pragma once
// Custom JSON converters handed to the stores, and the settings a store reads and writes
// with. A converter's conversion is the nlohmann serializer of its type (so the type converts
// the same wherever nlohmann meets it); the list records which ones a store was built with.

#include "Engine/Core/TypeInfo.h"

#include <memory>
#include <vector>

namespace Game
{

class JsonConverter
{
public:
    virtual ~JsonConverter() = default;
    // The type this converter reads and writes.
    [[nodiscard]] virtual Engine::TypeKey ConvertedType() const noexcept = 0;
};

using JsonConverterList = std::vector<std::shared_ptr<JsonConverter>>;

// Null members are left out when writing and ignored when reading; no indentation.
struct JsonSettings
{
    JsonConverterList converters;

    [[nodiscard]] bool HasConverterFor(Engine::TypeKey type) const noexcept
    {
        for (const auto& converter : converters)
            if (converter && converter->ConvertedType() == type)
                return true;
        return false;
    }
};

} // namespace Game
