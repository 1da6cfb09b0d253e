/*
 * Gives code one compile-time constant per text key, so a misspelt key fails to compile instead of
 * being looked up in vain. The values are the keys handed to calls such as
 * Localization::GetTranslation; the wording shown to the player comes from the language files.
 * Those files hold no keys: their values are matched by position with the values of the
 * "IDENTIFIERS" file. That makes order as important as spelling, and the same order is kept twice
 * here, in the constants and in the array at the end.
 */
#pragma once
// The identifiers of the game's texts; each constant's value is its own name. The order is
// the one of the "IDENTIFIERS" file.

#include <array>
#include <string_view>

namespace TarnModules::Localization::Identifiers
{

// The first entry, at index 0 of ALL, and the only one without the "QX_" prefix. Its value is
// ordinary non-empty text like the others, so it takes up a position of its own. Leaving it out of
// the key file alone would shift each later key by one and pair it with its neighbour's text.
inline constexpr std::string_view NO_IDENTIFIER = "NO_IDENTIFIER";
inline constexpr std::string_view QX_SHOP = "QX_SHOP";
inline constexpr std::string_view QX_TRAINING = "QX_TRAINING";
inline constexpr std::string_view QX_ITEMS = "QX_ITEMS";
inline constexpr std::string_view QX_LEADERS = "QX_LEADERS";
inline constexpr std::string_view QX_FIND_A_MATCH = "QX_FIND_A_MATCH";
inline constexpr std::string_view QX_COMING_SOON = "QX_COMING_SOON";
inline constexpr std::string_view QX_LOOKING_FOR_AN_OPPONENT = "QX_LOOKING_FOR_AN_OPPONENT";
inline constexpr std::string_view QX_BOXES_MODE = "QX_BOXES_MODE";
inline constexpr std::string_view QX_PASSIVE_BOT_MODE = "QX_PASSIVE_BOT_MODE";
inline constexpr std::string_view QX_MEDIUM_BOT_MODE = "QX_MEDIUM_BOT_MODE";
inline constexpr std::string_view QX_HARD_BOT_MODE = "QX_HARD_BOT_MODE";
inline constexpr std::string_view QX_EQUIPPED_WEAPONS = "QX_EQUIPPED_WEAPONS";
inline constexpr std::string_view QX_WEEKLY = "QX_WEEKLY";
inline constexpr std::string_view QX_ALL_TIME = "QX_ALL_TIME";
// A worked position: this is the sixteenth constant, so it has index 15 in ALL. With the key file
// in the same order, its text is the sixteenth value of a language file, counted from the first
// value and not from the first line, as a quoted value may span lines.
inline constexpr std::string_view QX_PLAYER_NAME_LEADERBOARD = "QX_PLAYER_NAME_LEADERBOARD";
inline constexpr std::string_view QX_POSITION_LEADERBOARD = "QX_POSITION_LEADERBOARD";
inline constexpr std::string_view QX_WINS_LEADERBOARD = "QX_WINS_LEADERBOARD";
inline constexpr std::string_view QX_LOSES_LEADERBOARD = "QX_LOSES_LEADERBOARD";
inline constexpr std::string_view QX_WIN_RATE_LEADERBOARD = "QX_WIN_RATE_LEADERBOARD";
// A different key from QX_LANGUAGE further down: this one has index 20, the other index 70. The
// two names share a beginning but have separate values, so each needs its own text in a language
// file.
inline constexpr std::string_view QX_LANGUAGE_CURRENT = "QX_LANGUAGE_CURRENT";
inline constexpr std::string_view QX_SETTINGS = "QX_SETTINGS";
inline constexpr std::string_view QX_FIGHT = "QX_FIGHT";
inline constexpr std::string_view QX_HAS_LEFT_THE_GAME = "QX_HAS_LEFT_THE_GAME";
inline constexpr std::string_view QX_HEADSHOT = "QX_HEADSHOT";
inline constexpr std::string_view QX_CRITICAL = "QX_CRITICAL";
// The combination has a key of its own beside QX_HEADSHOT and QX_CRITICAL. A language can
// therefore word it as one phrase, which joining the two other texts would not allow for.
inline constexpr std::string_view QX_CRITICAL_HEADSHOT = "QX_CRITICAL_HEADSHOT";
inline constexpr std::string_view QX_HITS_IN_A_ROW = "QX_HITS_IN_A_ROW";
inline constexpr std::string_view QX_BEST_HITS_IN_A_ROW = "QX_BEST_HITS_IN_A_ROW";
inline constexpr std::string_view QX_LEADERBOARD_ERROR = "QX_LEADERBOARD_ERROR";
inline constexpr std::string_view QX_LEADERBOARD_EMPTY = "QX_LEADERBOARD_EMPTY";
inline constexpr std::string_view QX_PLAYER_NAME_WON = "QX_PLAYER_NAME_WON";
// The value repeats the constant's spelling letter for letter, and the key file must hold the same
// letters. Renaming the constant is a matter for the C++ code alone, but altering the quoted text
// makes it another key, so the key file has to change together with it.
inline constexpr std::string_view QX_NAME_INPUT_PROPMT = "QX_NAME_INPUT_PROPMT";
inline constexpr std::string_view QX_RELOADING = "QX_RELOADING";
inline constexpr std::string_view QX_GAME_DRAW = "QX_GAME_DRAW";
inline constexpr std::string_view QX_YOU_MARK = "QX_YOU_MARK";
inline constexpr std::string_view QX_HOW_TO_PLAY = "QX_HOW_TO_PLAY";
inline constexpr std::string_view QX_DRAG_TO_AIM = "QX_DRAG_TO_AIM";
inline constexpr std::string_view QX_MOVE_YOUR_CHARACTER = "QX_MOVE_YOUR_CHARACTER";
inline constexpr std::string_view QX_HIT_WITH_THE_RED_PART = "QX_HIT_WITH_THE_RED_PART";
inline constexpr std::string_view QX_RATE_ME_BUTTON = "QX_RATE_ME_BUTTON";
inline constexpr std::string_view QX_RATE_ME_TITLE = "QX_RATE_ME_TITLE";
inline constexpr std::string_view QX_RATE_ME_TEXT = "QX_RATE_ME_TEXT";
inline constexpr std::string_view QX_RATE_ME_LATER = "QX_RATE_ME_LATER";
inline constexpr std::string_view QX_MATCHMAKING_ERROR = "QX_MATCHMAKING_ERROR";
inline constexpr std::string_view QX_SYNCHRONISATION_ISSUE = "QX_SYNCHRONISATION_ISSUE";
inline constexpr std::string_view QX_TRAINING_FINISHED = "QX_TRAINING_FINISHED";
inline constexpr std::string_view QX_MATCHED_WITH_REAL_PLAYERS = "QX_MATCHED_WITH_REAL_PLAYERS";
inline constexpr std::string_view QX_CONTINUE_PRACTICING_MENU = "QX_CONTINUE_PRACTICING_MENU";
inline constexpr std::string_view QX_HIT_STREAK = "QX_HIT_STREAK";
inline constexpr std::string_view QX_FLAWLESS_VICTORY = "QX_FLAWLESS_VICTORY";
inline constexpr std::string_view QX_PLAY = "QX_PLAY";
inline constexpr std::string_view QX_YOU_WON = "QX_YOU_WON";
inline constexpr std::string_view QX_YOU_LOST = "QX_YOU_LOST";
inline constexpr std::string_view QX_RETRY_LEVEL = "QX_RETRY_LEVEL";
inline constexpr std::string_view QX_NEXT_LEVEL = "QX_NEXT_LEVEL";
// Index 56, the end of the first group. The group that follows continues the same numbering at 57,
// so a key added here would move all 47 keys after it and call for a new value at this very place
// in each language file.
inline constexpr std::string_view QX_LEVEL_X = "QX_LEVEL_X";

// Texts of this game's own screens.
inline constexpr std::string_view QX_NOT_ENOUGH_ENERGY = "QX_NOT_ENOUGH_ENERGY";
inline constexpr std::string_view QX_VICTORY = "QX_VICTORY";
inline constexpr std::string_view QX_DEFEAT = "QX_DEFEAT";
inline constexpr std::string_view QX_RESTART = "QX_RESTART";
inline constexpr std::string_view QX_LOADING = "QX_LOADING";
inline constexpr std::string_view QX_EDIT_SHIP = "QX_EDIT_SHIP";
inline constexpr std::string_view QX_BACK = "QX_BACK";
inline constexpr std::string_view QX_OK = "QX_OK";
inline constexpr std::string_view QX_CANCEL = "QX_CANCEL";
inline constexpr std::string_view QX_SHIP_NUMBER = "QX_SHIP_NUMBER";
inline constexpr std::string_view QX_ENERGY = "QX_ENERGY";
inline constexpr std::string_view QX_DRAG_ATTACHMENT_HINT = "QX_DRAG_ATTACHMENT_HINT";
inline constexpr std::string_view QX_NAME_INPUT_PLACEHOLDER = "QX_NAME_INPUT_PLACEHOLDER";
inline constexpr std::string_view QX_LANGUAGE = "QX_LANGUAGE";
inline constexpr std::string_view QX_CONTINUE = "QX_CONTINUE";
inline constexpr std::string_view QX_DROP_IN_YOUR_ZONE = "QX_DROP_IN_YOUR_ZONE";
inline constexpr std::string_view QX_TOO_CLOSE_TO_A_SHIP = "QX_TOO_CLOSE_TO_A_SHIP";
inline constexpr std::string_view QX_MATCH_TIME = "QX_MATCH_TIME";
inline constexpr std::string_view QX_YOUR_SHIPS = "QX_YOUR_SHIPS";
inline constexpr std::string_view QX_BOT_SHIPS = "QX_BOT_SHIPS";
// Separate from QX_GAME_TITLE_TOP and QX_GAME_TITLE_BOTTOM, which come later at indexes 94 and 95.
// None of the three is derived from another, so a change to the title's wording has to be made in
// each text that should show it.
inline constexpr std::string_view QX_GAME_TITLE = "QX_GAME_TITLE";
inline constexpr std::string_view QX_FLEET_READY = "QX_FLEET_READY";
inline constexpr std::string_view QX_TAP_SHIP_TO_FIT = "QX_TAP_SHIP_TO_FIT";
inline constexpr std::string_view QX_SHIPYARD = "QX_SHIPYARD";
inline constexpr std::string_view QX_EDITOR_HINT = "QX_EDITOR_HINT";
inline constexpr std::string_view QX_DONE = "QX_DONE";
inline constexpr std::string_view QX_WELCOME_ABOARD = "QX_WELCOME_ABOARD";
inline constexpr std::string_view QX_SET_SAIL = "QX_SET_SAIL";
// The keys beginning with "QX_RATE_ME" stand in two places: four in the first group, at indexes 40
// to 43, and the rest from here on, starting at index 85. Moving them together would look harmless
// in C++ but would break the pairing with files that keep the present order.
inline constexpr std::string_view QX_RATE_ME_NO = "QX_RATE_ME_NO";
inline constexpr std::string_view QX_RATE_ME_DONT_ASK = "QX_RATE_ME_DONT_ASK";
inline constexpr std::string_view QX_RATE_ME_FEEDBACK_TITLE = "QX_RATE_ME_FEEDBACK_TITLE";
inline constexpr std::string_view QX_RATE_ME_FEEDBACK_TEXT = "QX_RATE_ME_FEEDBACK_TEXT";
inline constexpr std::string_view QX_RATE_ME_FEEDBACK_HINT = "QX_RATE_ME_FEEDBACK_HINT";
inline constexpr std::string_view QX_RATE_ME_SEND = "QX_RATE_ME_SEND";
inline constexpr std::string_view QX_RATE_ME_STORE_NOTE = "QX_RATE_ME_STORE_NOTE";
inline constexpr std::string_view QX_RATE_ME_SUBMIT = "QX_RATE_ME_SUBMIT";
inline constexpr std::string_view QX_RATE_ME_NOT_NOW = "QX_RATE_ME_NOT_NOW";
inline constexpr std::string_view QX_GAME_TITLE_TOP = "QX_GAME_TITLE_TOP";
inline constexpr std::string_view QX_GAME_TITLE_BOTTOM = "QX_GAME_TITLE_BOTTOM";
inline constexpr std::string_view QX_TERMS_TITLE = "QX_TERMS_TITLE";
inline constexpr std::string_view QX_TERMS_TEXT = "QX_TERMS_TEXT";
inline constexpr std::string_view QX_ACCEPT = "QX_ACCEPT";
inline constexpr std::string_view QX_DECLINE = "QX_DECLINE";
inline constexpr std::string_view QX_ADS_TITLE = "QX_ADS_TITLE";
inline constexpr std::string_view QX_ADS_TEXT = "QX_ADS_TEXT";
inline constexpr std::string_view QX_ALLOW = "QX_ALLOW";
// The last key, at index 103. Adding after it is the least disruptive way to extend the list,
// because no existing position moves. Such a key also has to be appended to ALL, to the key file
// and to the language files; a language file without it shows the bare identifier.
inline constexpr std::string_view QX_DONT_ALLOW = "QX_DONT_ALLOW";

// Every constant above once, in the order of declaration: 57 from the first group and 47 from the
// second make 104. The size is written out, so it must be raised with each addition. One entry too
// many for the size fails to compile, but one too few compiles and leaves an empty view at the
// end. The views point to string literals, so they stay valid for the whole run and can be copied
// freely.
inline constexpr std::array<std::string_view, 104> ALL{
    NO_IDENTIFIER,
    QX_SHOP,
    QX_TRAINING,
    QX_ITEMS,
    QX_LEADERS,
    QX_FIND_A_MATCH,
    QX_COMING_SOON,
    QX_LOOKING_FOR_AN_OPPONENT,
    QX_BOXES_MODE,
    QX_PASSIVE_BOT_MODE,
    QX_MEDIUM_BOT_MODE,
    QX_HARD_BOT_MODE,
    QX_EQUIPPED_WEAPONS,
    QX_WEEKLY,
    QX_ALL_TIME,
    QX_PLAYER_NAME_LEADERBOARD,
    QX_POSITION_LEADERBOARD,
    QX_WINS_LEADERBOARD,
    QX_LOSES_LEADERBOARD,
    QX_WIN_RATE_LEADERBOARD,
    QX_LANGUAGE_CURRENT,
    QX_SETTINGS,
    QX_FIGHT,
    QX_HAS_LEFT_THE_GAME,
    QX_HEADSHOT,
    QX_CRITICAL,
    QX_CRITICAL_HEADSHOT,
    QX_HITS_IN_A_ROW,
    QX_BEST_HITS_IN_A_ROW,
    QX_LEADERBOARD_ERROR,
    QX_LEADERBOARD_EMPTY,
    QX_PLAYER_NAME_WON,
    QX_NAME_INPUT_PROPMT,
    QX_RELOADING,
    QX_GAME_DRAW,
    QX_YOU_MARK,
    QX_HOW_TO_PLAY,
    QX_DRAG_TO_AIM,
    QX_MOVE_YOUR_CHARACTER,
    QX_HIT_WITH_THE_RED_PART,
    QX_RATE_ME_BUTTON,
    QX_RATE_ME_TITLE,
    QX_RATE_ME_TEXT,
    QX_RATE_ME_LATER,
    QX_MATCHMAKING_ERROR,
    QX_SYNCHRONISATION_ISSUE,
    QX_TRAINING_FINISHED,
    QX_MATCHED_WITH_REAL_PLAYERS,
    QX_CONTINUE_PRACTICING_MENU,
    QX_HIT_STREAK,
    QX_FLAWLESS_VICTORY,
    QX_PLAY,
    QX_YOU_WON,
    QX_YOU_LOST,
    QX_RETRY_LEVEL,
    QX_NEXT_LEVEL,
    QX_LEVEL_X,
    QX_NOT_ENOUGH_ENERGY,
    QX_VICTORY,
    QX_DEFEAT,
    QX_RESTART,
    QX_LOADING,
    QX_EDIT_SHIP,
    QX_BACK,
    QX_OK,
    QX_CANCEL,
    QX_SHIP_NUMBER,
    QX_ENERGY,
    QX_DRAG_ATTACHMENT_HINT,
    QX_NAME_INPUT_PLACEHOLDER,
    QX_LANGUAGE,
    QX_CONTINUE,
    QX_DROP_IN_YOUR_ZONE,
    QX_TOO_CLOSE_TO_A_SHIP,
    QX_MATCH_TIME,
    QX_YOUR_SHIPS,
    QX_BOT_SHIPS,
    QX_GAME_TITLE,
    QX_FLEET_READY,
    QX_TAP_SHIP_TO_FIT,
    QX_SHIPYARD,
    QX_EDITOR_HINT,
    QX_DONE,
    QX_WELCOME_ABOARD,
    QX_SET_SAIL,
    QX_RATE_ME_NO,
    QX_RATE_ME_DONT_ASK,
    QX_RATE_ME_FEEDBACK_TITLE,
    QX_RATE_ME_FEEDBACK_TEXT,
    QX_RATE_ME_FEEDBACK_HINT,
    QX_RATE_ME_SEND,
    QX_RATE_ME_STORE_NOTE,
    QX_RATE_ME_SUBMIT,
    QX_RATE_ME_NOT_NOW,
    QX_GAME_TITLE_TOP,
    QX_GAME_TITLE_BOTTOM,
    QX_TERMS_TITLE,
    QX_TERMS_TEXT,
    QX_ACCEPT,
    QX_DECLINE,
    QX_ADS_TITLE,
    QX_ADS_TEXT,
    QX_ALLOW,
    QX_DONT_ALLOW,
};

} // namespace TarnModules::Localization::Identifiers
