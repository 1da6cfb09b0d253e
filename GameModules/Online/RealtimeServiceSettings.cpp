/*
 * Builds the connection settings in layers: the defaults of ClientSettings, then the members found
 * in the asset, then the host and port set for this run. The override is state shared by the whole
 * process, and Load() returns a copy, so SetOverride() affects only later loads.
 */
#include "GameModules/Online/RealtimeServiceSettings.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace Game
{
namespace
{

// Held in a function so that it is constructed on first use, even from another static initialiser.
std::optional<std::pair<std::string, uint16_t>>& Override()
{
    static std::optional<std::pair<std::string, uint16_t>> value;
    return value;
}

} // namespace

std::optional<std::pair<std::string, uint16_t>>
RealtimeServiceSettings::ParseHostAndPort(std::string_view text)
{
    // The last colon separates the port, so a host may contain colons itself: "::1:5055" gives
    // "::1" and 5055.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The end check rejects trailing text such as "80x". The range check must precede the
    // narrowing cast, which would turn 70000 into 4464.
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    return std::make_pair(std::string(text.substr(0, colon)), static_cast<uint16_t>(port));
}

// A malformed text leaves any earlier override in force.
bool RealtimeServiceSettings::SetOverride(std::string_view hostAndPort)
{
    auto parsed = ParseHostAndPort(hostAndPort);
    if (!parsed)
        return false;
    Override() = std::move(parsed);
    return true;
}

void RealtimeServiceSettings::ClearOverride()
{
    Override().reset();
}

Realtime::ClientSettings RealtimeServiceSettings::Load()
{
    Realtime::ClientSettings settings;
    const std::optional<nlohmann::json> json = Engine::Resources::LoadJson(RESOURCE_PATH);
    if (json && json->is_object())
        try
        {
            settings.host = json->value("host", settings.host);
            settings.port = json->value("port", settings.port);
            settings.appId = json->value("appId", settings.appId);
            settings.region = json->value("region", settings.region);
            settings.connectTimeoutMs = json->value("connectTimeoutMs", settings.connectTimeoutMs);
            settings.timeoutMs = json->value("timeoutMs", settings.timeoutMs);
            settings.pingIntervalMs = json->value("pingIntervalMs", settings.pingIntervalMs);
        }
        catch (const nlohmann::json::exception& e)
        {
            // A member of the wrong kind: the defaults stand for the rest.
            Engine::Log::Error(std::string("[Network] the asset \"RealtimeServiceSettings\" is not valid: ") +
                               e.what());
        }
    // Applied last and outside the asset check, so the override also holds when the asset is
    // absent or invalid.
    if (const auto& over = Override())
    {
        settings.host = over->first;
        settings.port = over->second;
    }
    return settings;
}

} // namespace Game
