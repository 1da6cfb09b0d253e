#pragma once
// Reading the module's assets: enumerations by name or number, and references to other
// assets by resource path (null or "" for none).

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/RuleSystem/ICondition.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::RuleSystem
{

// The name of a value of one of the module's enumerations, or its number as text.
[[nodiscard]] std::string EnumName(ECompareMethod value);
[[nodiscard]] std::string EnumName(ESatisfiedWhen value);
[[nodiscard]] bool ParseEnum(std::string_view text, ECompareMethod& out);
[[nodiscard]] bool ParseEnum(std::string_view text, ESatisfiedWhen& out);

// A member given as a name ("GREATER_THAN") or a number (kept even when no name has it, as
// an unknown value never holds); missing keeps `fallback`; an unknown name throws.
template <class E> [[nodiscard]] E ReadEnum(const nlohmann::json& data, const char* key, E fallback)
{
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return fallback;
    if (it->is_number_integer())
        return static_cast<E>(it->get<int>());
    E value = fallback;
    if (it->is_string() && ParseEnum(it->get<std::string>(), value))
        return value;
    throw std::runtime_error(fmt::format("\"{}\" has no such value: {}", key, it->dump()));
}

// The asset a member names, or null for null, "" or a path that does not load (logged).
template <class T> [[nodiscard]] std::shared_ptr<T> ReadAsset(const nlohmann::json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string() || it->get<std::string>().empty())
        return nullptr;
    return Engine::ScriptableObjects::Load<T>(it->get<std::string>());
}

// A list of assets; none when the member is missing or null (an absent array), null entries
// for entries that name nothing.
template <class T>
[[nodiscard]] std::optional<std::vector<std::shared_ptr<T>>> ReadAssetList(const nlohmann::json& data,
                                                                           const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array())
        throw std::runtime_error(fmt::format("\"{}\" is a list of asset paths", key));
    std::vector<std::shared_ptr<T>> list;
    for (const nlohmann::json& entry : *it)
        list.push_back(entry.is_string() && !entry.get<std::string>().empty()
                           ? Engine::ScriptableObjects::Load<T>(entry.get<std::string>())
                           : nullptr);
    return list;
}

} // namespace TarnModules::RuleSystem
