#pragma once
// The names of the player and room properties of online play.

#include <cstdint>
#include <string_view>

namespace Game
{

struct CustomPhotonProperty
{
    static constexpr std::string_view PlayerDeckKey = "PlayerDeck";    // a player's dock of ships
    static constexpr std::string_view WonStat = "GamesWon";            // a player's games won
    static constexpr std::string_view LostStat = "GamesLost";          // a player's games lost
    static constexpr std::string_view PlayerCountry = "PlayerCountry"; // a player's country
    static constexpr std::string_view GameStartTimestamp =
        "game_start_timestamp"; // server ms of a match's start
    // Server ms at which a match's countdown ends.
    static constexpr std::string_view GameCountdownTimerTimestamp = "game_finish_timestamp";
};

// Codes of the game's own service events.
struct NetworkEventCodes
{
    static constexpr uint8_t OnCharacterInstantiated = 1;
    static constexpr uint8_t OnWeaponInstantiated = 2;
};

} // namespace Game
