#pragma once
// Configuration assets: JSON files under resources/ read into plain classes by resource path.
// A missing member keeps the class's code default; a missing or unreadable file is a failure
// with a message that names the file, never a crash.

#include "GameModules/Storage/RecordJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{

// The outcome of loading one asset: the value, or the reason it could not be read.
template <class T> struct ConfigLoad
{
    std::optional<T> value;
    std::string error; // empty on success; names the file otherwise

    [[nodiscard]] explicit operator bool() const noexcept { return value.has_value(); }
};

namespace Detail
{
// The asset's JSON, or the message naming the file that is missing or not JSON.
[[nodiscard]] std::optional<nlohmann::json> ReadConfigJson(std::string_view path, std::string& error);
// The file an asset path names, as shown in messages.
[[nodiscard]] std::string ConfigFileName(std::string_view path);
// Logs a load failure once with the configuration tag.
void ReportConfigFailure(const std::string& error);
} // namespace Detail

// Adds "<member> is <value>; it must be from <minimum> to <maximum>" to `errors` unless the
// value lies in the range (a float that is not finite never does).
template <class T>
void CheckConfigRange(std::vector<std::string>& errors, std::string_view member, T value, T minimum,
                      T maximum)
{
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
        {
            errors.push_back(
                fmt::format("{} is {}; it must be a number from {} to {}", member, value, minimum, maximum));
            return;
        }
    if (value < minimum || value > maximum)
        errors.push_back(fmt::format("{} is {}; it must be from {} to {}", member, value, minimum, maximum));
}

// "configuration asset "<path>" is not valid (<file>): <error>; <error>".
[[nodiscard]] std::string InvalidConfigMessage(std::string_view path, const std::vector<std::string>& errors);

// Reads the asset at `path` ("ShipsConfig" -> resources/ShipsConfig.json) into a T.
template <class T> [[nodiscard]] ConfigLoad<T> LoadConfigAsset(std::string_view path)
{
    ConfigLoad<T> result;
    const std::optional<nlohmann::json> json = Detail::ReadConfigJson(path, result.error);
    if (json)
    {
        // Checked: a number its field can't hold is refused, never converted.
        std::string reason;
        result.value = RecordJson::Read<T>(*json, reason);
        if (!result.value)
            result.error = "configuration asset \"" + std::string(path) + "\" has a bad member (" +
                           Detail::ConfigFileName(path) + "): " + reason;
    }
    if (!result.value)
        Detail::ReportConfigFailure(result.error);
    return result;
}

// A reference from one asset to another: stored as the other's resource path, resolved by the
// loader of the referring asset.
template <class T> class ConfigRef
{
public:
    ConfigRef() = default;
    explicit ConfigRef(std::string path) : m_path(std::move(path)) {}

    [[nodiscard]] const std::string& Path() const noexcept { return m_path; }
    // The loaded asset, or null before Resolve succeeded (or when the path is empty).
    [[nodiscard]] const T* Get() const noexcept { return m_value.get(); }
    const T* operator->() const noexcept { return m_value.get(); }
    [[nodiscard]] explicit operator bool() const noexcept { return m_value != nullptr; }
    void Set(T value) { m_value = std::make_shared<const T>(std::move(value)); }

    // Loads the referenced asset; false with `error` set when it cannot be read. An empty
    // path resolves to nothing and succeeds.
    bool Resolve(std::string& error)
    {
        if (m_path.empty())
            return true;
        ConfigLoad<T> loaded = LoadConfigAsset<T>(m_path);
        if (!loaded)
        {
            error = loaded.error;
            return false;
        }
        Set(std::move(*loaded.value));
        return true;
    }

    friend void to_json(nlohmann::json& j, const ConfigRef& ref) { j = ref.m_path; }
    friend void from_json(const nlohmann::json& j, ConfigRef& ref)
    {
        ref.m_path = j.is_null() ? std::string() : j.get<std::string>();
        ref.m_value.reset();
    }

private:
    std::string m_path;
    std::shared_ptr<const T> m_value; // shared: copies of the referring asset share it
};

} // namespace Game
