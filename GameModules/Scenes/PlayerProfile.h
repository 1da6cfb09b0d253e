#pragma once
// The player's stored profile: the display name other players see and the backend
// credentials. Stored by the application-wide storage under "Game.PlayerProfile". The
// secret is a credential: it is never logged, and its stored form is sealed text
// (ProtectedSecret) that only this user's key file opens; a secret that cannot be sealed is
// left out of the stored text rather than written in clear.

#include "GameModules/Storage/IStorageData.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Game
{

struct PlayerProfile : IStorageData, IDataNullInitialized
{
    // Binds sealed secrets to this field: text sealed for anything else does not open here.
    static constexpr const char* SECRET_PURPOSE = "Game.PlayerProfile.serverSecret";

    std::string name;         // the display name; empty until entered
    std::string serverUuid;   // the backend's id of this player; empty until registered
    std::string serverSecret; // the password that goes with serverUuid; empty until registered

    // True when the name has something besides white space.
    [[nodiscard]] bool hasPlayerName() const noexcept;
};

// The stored form: {"name": ..., "serverUuid": ..., "serverSecret": "<sealed text>"}.
void to_json(nlohmann::json& json, const PlayerProfile& profile);
// A sealed secret that does not open (other key, changed text) reads as empty: the player
// then registers again instead of sending a wrong password.
void from_json(const nlohmann::json& json, PlayerProfile& profile);

} // namespace Game
