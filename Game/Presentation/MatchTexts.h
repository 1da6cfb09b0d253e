#pragma once
// Every text a player reads during a match, in one place (translations replace them here).

namespace Game::MatchTexts
{

inline constexpr const char* NOT_ENOUGH_ENERGY = "Not enough energy";
inline constexpr const char* DROP_OUTSIDE_ZONE = "Drop it in your zone";
inline constexpr const char* DROP_TOO_CLOSE = "Too close to a ship";
inline constexpr const char* VICTORY = "Victory!";
inline constexpr const char* DEFEAT = "Defeat";
inline constexpr const char* RESTART = "Restart";
// The result panel's lines; "{0}" and "{1}" are filled in by the panel.
inline constexpr const char* MATCH_TIME = "Match time {0}";            // minutes:seconds
inline constexpr const char* YOU_LINE = "You: {0} launched, {1} sunk"; // ships launched, ships lost
inline constexpr const char* BOT_LINE = "Bot: {0} launched, {1} sunk";

} // namespace Game::MatchTexts
