/*
 * Converts the profile to JSON and back. The secret goes out through Seal and comes in through
 * Open, both given the same purpose, since text sealed for one would not open for another.
 */
#include "GameModules/Scenes/PlayerProfile.h"

#include "Engine/Core/Log.h"
#include "GameModules/Scenes/ProtectedSecret.h"

#include <algorithm>
#include <cctype>

namespace Game
{

bool PlayerProfile::hasPlayerName() const noexcept
{
    // The cast matters for UTF-8 names: isspace is undefined for the negative values their bytes
    // can have as char.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
}

void to_json(nlohmann::json& json, const PlayerProfile& profile)
{
    json = nlohmann::json::object();
    json["name"] = profile.name;
    json["serverUuid"] = profile.serverUuid;
    if (std::optional<std::string> sealed =
            ProtectedSecret::Seal(profile.serverSecret, PlayerProfile::SECRET_PURPOSE))
        json["serverSecret"] = std::move(*sealed);
    else
        Engine::Log::Error("PlayerProfile: the backend secret could not be sealed and is not stored");
}

void from_json(const nlohmann::json& json, PlayerProfile& profile)
{
    profile.name = json.value("name", std::string());
    profile.serverUuid = json.value("serverUuid", std::string());
    // Emptied first, so a secret already in the object does not survive a failed opening.
    profile.serverSecret.clear();
    const std::string sealed = json.value("serverSecret", std::string());
    if (std::optional<std::string> secret = ProtectedSecret::Open(sealed, PlayerProfile::SECRET_PURPOSE))
        profile.serverSecret = std::move(*secret);
}

} // namespace Game
