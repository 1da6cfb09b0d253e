#pragma once
// Writes an ElusiveInt as the JSON integer of its plain value and reads it from any token
// whose text is a 32-bit integer ("12" or 12). The nlohmann serializer below uses it, so an
// ElusiveInt field of a record converts this way in every store.

#include "GameModules/Storage/ElusiveInt.h"
#include "GameModules/Storage/JsonConverter.h"

#include <nlohmann/json.hpp>

namespace Game
{

class ElusiveIntJsonConverter final : public JsonConverter
{
public:
    [[nodiscard]] Engine::TypeKey ConvertedType() const noexcept override
    {
        return Engine::TypeKeyOf<ElusiveInt>();
    }

    // A null value is written as 0.
    static void WriteJson(nlohmann::json& writer, const ElusiveInt* value);
    // The token's number; when its text is no 32-bit integer, the existing value when there is
    // one, else 0.
    [[nodiscard]] static ElusiveInt ReadJson(const nlohmann::json& reader, const ElusiveInt* existingValue);
};

} // namespace Game

namespace nlohmann
{
template <> struct adl_serializer<Game::ElusiveInt>
{
    static void to_json(json& writer, const Game::ElusiveInt& value)
    {
        Game::ElusiveIntJsonConverter::WriteJson(writer, &value);
    }
    static void from_json(const json& reader, Game::ElusiveInt& value)
    {
        value = Game::ElusiveIntJsonConverter::ReadJson(reader, &value);
    }
};
} // namespace nlohmann
