#pragma once
// Every text a player reads during a match, by its localization identifier (the meanings are
// in resources/Localization); LocalizedText shows them in the player's language.

namespace Game::MatchTexts
{

inline constexpr const char* NOT_ENOUGH_ENERGY = "QX_NOT_ENOUGH_ENERGY";
inline constexpr const char* DROP_OUTSIDE_ZONE = "QX_DROP_IN_YOUR_ZONE";
inline constexpr const char* DROP_TOO_CLOSE = "QX_TOO_CLOSE_TO_A_SHIP";
inline constexpr const char* VICTORY = "QX_VICTORY";
inline constexpr const char* DEFEAT = "QX_DEFEAT";
inline constexpr const char* RESTART = "QX_RESTART";
// The result panel's lines. The panel sets their variables: %match_time% (minutes:seconds) and
// %you_launched%, %you_sunk%, %bot_launched%, %bot_sunk% (ships launched, ships lost).
inline constexpr const char* MATCH_TIME = "QX_MATCH_TIME";
inline constexpr const char* YOU_LINE = "QX_YOUR_SHIPS";
inline constexpr const char* BOT_LINE = "QX_BOT_SHIPS";

} // namespace Game::MatchTexts
