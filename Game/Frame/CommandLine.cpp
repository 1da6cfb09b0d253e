/*
 * Turns the argument list into ProgramOptions with the help of one static table, in which each row
 * describes an option and says how to store it. The parser splits an argument into name and value,
 * finds the row, then sets a flag or calls the row's setter, which checks the text and returns an
 * error message or an empty string. The first error ends parsing, and options stored before it
 * stay in the result, so callers must look at the error first. The usage text is built from the
 * same table, so a new row is both parsed and documented.
 */
#include "Game/Frame/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Game
{
namespace
{

using Setter = std::function<std::string(ProgramOptions&, std::string_view)>; // error or ""

// A row is one of two kinds: a flag has `flag` set and no setter, a valued option has a null
// `flag` and a setter. The parser tests `flag` first and calls `set` without checking it, so a row
// with neither would throw std::bad_function_call.
struct OptionRule
{
    std::string_view name;
    std::string_view valueName; // empty for a flag
    std::string_view help;
    bool ProgramOptions::*flag = nullptr;
    Setter set;
};

// The whole text must be the number: from_chars skips no leading spaces and stops at the first
// foreign character, so "12x" fails on the end test and an empty text on the error code. A number
// too large for Int is an error as well. For an unsigned Int a minus sign is not accepted, so
// "--seed -1" is refused instead of wrapping round.
template <class Int> std::optional<Int> ParseInteger(std::string_view text, Int minimum)
{
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum)
        return std::nullopt;
    return value;
}

std::optional<double> ParseSeconds(std::string_view text, double maximum)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". NaN would slip through both range comparisons, since
    // each is false for it, hence the isfinite test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0 ||
        value > maximum)
        return std::nullopt;
    return value;
}

std::string BadValue(std::string_view option, std::string_view value, std::string_view expected)
{
    // The value is the user's own text and may hold control bytes, so it is escaped before it
    // reaches a message; the option name and the expectation come from this file's literals.
    return "invalid value \"" + EscapeForTerminal(value) + "\" for " + std::string(option) + " (expected " +
           std::string(expected) + ")";
}

// Callers name Int, while Field is deduced as a pointer to a ProgramOptions member, which
// std::invoke turns into a reference to that member. The option is written only after the value
// has passed.
template <class Int, class Field>
Setter IntegerSetter(std::string_view option, Field field, Int minimum, std::string_view expected)
{
    // The capture copies the string_views, not their characters, so `option` and `expected` must
    // refer to text that lives as long as the table; string literals do.
    return [=](ProgramOptions& options, std::string_view value) -> std::string
    {
        const std::optional<Int> parsed = ParseInteger<Int>(value, minimum);
        if (!parsed)
            return BadValue(option, value, expected);
        std::invoke(field, options) = *parsed;
        return {};
    };
}

template <class Field> Setter TextSetter(std::string_view option, Field field)
{
    return [=](ProgramOptions& options, std::string_view value) -> std::string
    {
        // An empty value can arrive through "--data-dir=" or an empty quoted argument. Refusing it
        // here means that a text option which is set is never empty.
        if (value.empty())
            return BadValue(option, value, "a non-empty text");
        std::invoke(field, options) = std::string(value);
        return {};
    };
}

// Four pixel counts, 0 or more, separated by commas.
std::string SafeAreaSetter(ProgramOptions& options, std::string_view value)
{
    std::array<float, 4> margins{};
    std::string_view rest = value;
    for (size_t i = 0; i < margins.size(); ++i)
    {
        const size_t comma = rest.find(',');
        // A comma must follow each of the first three numbers and must not follow the fourth.
        // "0,80,0" fails at i = 2, where the comma is missing, and "0,80,0,40,5" fails at i = 3,
        // where there is one too many.
        if ((comma == std::string_view::npos) != (i + 1 == margins.size()))
            return BadValue("--safe-area", value, "four numbers of pixels, 0 or more, like 0,80,0,40");
        const std::string_view number = rest.substr(0, comma);
        double pixels = 0.0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), pixels);
        // The range is written as a negated "inside" test so that NaN, for which both comparisons
        // are false, is refused too.
        if (error != std::errc() || end != number.data() + number.size() || !(pixels >= 0.0 && pixels <= 1e6))
            return BadValue("--safe-area", value, "four numbers of pixels, 0 or more, like 0,80,0,40");
        margins[i] = static_cast<float>(pixels);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    // Stored only when all four numbers are good, so a bad value never leaves half-filled margins.
    options.safeArea = margins;
    return {};
}

// "WxH": two whole numbers of pixels from 16 to 8192.
std::string SizeSetter(ProgramOptions& options, std::string_view value)
{
    constexpr int MIN_PIXELS = 16;
    constexpr int MAX_PIXELS = 8192;
    // The split is at the first 'x'. In "720x1280x2" the height text becomes "1280x2", which
    // ParseInteger refuses because it is not a number to its end.
    const size_t cross = value.find('x');
    const std::optional<int> width =
        cross == std::string_view::npos ? std::nullopt : ParseInteger<int>(value.substr(0, cross), MIN_PIXELS);
    const std::optional<int> height =
        cross == std::string_view::npos ? std::nullopt : ParseInteger<int>(value.substr(cross + 1), MIN_PIXELS);
    if (!width || !height || *width > MAX_PIXELS || *height > MAX_PIXELS)
        return BadValue("--size", value, "WIDTHxHEIGHT in pixels from 16 to 8192, like 720x1280");
    options.size = ScreenSize{*width, *height};
    return {};
}

// The table is built on the first call and never changes afterwards, so pointers to its rows stay
// valid until the program ends. Its order is the order of the help text.
const std::vector<OptionRule>& Rules()
{
    static const std::vector<OptionRule> specs{
        {"--help", "", "print this help and exit", &ProgramOptions::help, {}},
        {"--version", "", "print the version and exit", &ProgramOptions::version, {}},
        {"--headless", "", "run without a window", &ProgramOptions::headless, {}},
        {"--frames", "N", "run N frames, then quit (N >= 0)", nullptr,
         IntegerSetter<int64_t>("--frames", &ProgramOptions::frames, 0, "a whole number, 0 or more")},
        {"--seed", "S", "seed the random generator so that a run repeats", nullptr,
         IntegerSetter<uint64_t>("--seed", &ProgramOptions::seed, 0, "a whole number, 0 or more")},
        {"--data-dir", "DIR", "keep stored preferences and ships in DIR", nullptr,
         TextSetter("--data-dir", &ProgramOptions::dataDir)},
        {"--matches", "N", "play N headless matches (N >= 1)", nullptr,
         IntegerSetter<int>("--matches", &ProgramOptions::matches, 1, "a whole number, 1 or more")},
        {"--jobs", "J", "play up to J headless matches at once (default: one per core)", nullptr,
         IntegerSetter<int>("--jobs", &ProgramOptions::jobs, 1, "a whole number, 1 or more")},
        {"--frame-time", "SECONDS", "make every frame SECONDS long, windowed or headless (above 0, at most 1)",
         nullptr,
         [](ProgramOptions& options, std::string_view value) -> std::string
         {
             const std::optional<double> seconds = ParseSeconds(value, 1.0);
             // ParseSeconds lets 0 through, but a frame must have some length, so 0 is ruled out
             // here.
             if (!seconds || *seconds <= 0.0)
                 return BadValue("--frame-time", value, "a number of seconds above 0, at most 1");
             options.frameTime = *seconds;
             return {};
         }},
        {"--scene", "NAME", "open scene NAME first instead of \"StartupScene\"", nullptr,
         TextSetter("--scene", &ProgramOptions::scene)},
        {"--screenshot", "FILE", "save one frame as a PNG file", nullptr,
         TextSetter("--screenshot", &ProgramOptions::screenshot)},
        {"--at", "SECONDS", "game time of the screenshot (0 to 600)", nullptr,
         [](ProgramOptions& options, std::string_view value) -> std::string
         {
             const std::optional<double> seconds = ParseSeconds(value, MAX_SCREENSHOT_SECONDS);
             if (!seconds)
                 return BadValue("--at", value, "a number of seconds from 0 to 600");
             options.at = *seconds;
             return {};
         }},
        {"--analytics-endpoint", "URL", "send this run's analytics batches to URL (http:// or https://)", nullptr,
         [](ProgramOptions& options, std::string_view value) -> std::string
         {
             if (!value.starts_with("http://") && !value.starts_with("https://"))
                 return BadValue("--analytics-endpoint", value, "an http:// or https:// address");
             options.analyticsEndpoint = std::string(value);
             return {};
         }},
        {"--backend", "URL", "use the backend whose functions are at URL (http:// or https://)", nullptr,
         [](ProgramOptions& options, std::string_view value) -> std::string
         {
             if (!value.starts_with("http://") && !value.starts_with("https://"))
                 return BadValue("--backend", value, "an http:// or https:// address");
             options.backend = std::string(value);
             return {};
         }},
        {"--backend-ca", "FILE", "also trust the certificate authority in FILE (PEM) for the backend", nullptr,
         TextSetter("--backend-ca", &ProgramOptions::backendCa)},
        {"--leaderboard", "", "log in to the backend, print this week's and the all-time board, exit",
         &ProgramOptions::leaderboard, {}},
        {"--size", "WxH", "open the window (and take screenshots) W by H pixels, like 720x1280", nullptr,
         SizeSetter},
        {"--safe-area", "LEFT,TOP,RIGHT,BOTTOM", "leave these pixels of the screen's edges free, as a notch would",
         nullptr, SafeAreaSetter},
        {"--fps", "N", "draw a window at most N frames a second (default 60)", nullptr,
         IntegerSetter<int>("--fps", &ProgramOptions::fps, 1, "a whole number, 1 or more")},
        {"--language", "NAME", "play in language NAME for this run (English, German, French, Spanish, ...)",
         nullptr, TextSetter("--language", &ProgramOptions::language)},
        {"--realtime", "HOST:PORT", "use the realtime server at HOST:PORT for this run", nullptr,
         [](ProgramOptions& options, std::string_view value) -> std::string
         {
             // Searching from the right keeps earlier colons in the host: "[::1]:7000" gives port
             // 7000. A colon at position 0 means that the host is missing. The port is parsed only
             // to check it; the text is stored whole.
             const size_t colon = value.rfind(':');
             const std::optional<int> port =
                 colon == std::string_view::npos ? std::nullopt : ParseInteger<int>(value.substr(colon + 1), 1);
             if (colon == 0 || !port || *port > 65535)
                 return BadValue("--realtime", value, "HOST:PORT with a port from 1 to 65535");
             options.realtime = std::string(value);
             return {};
         }},
        {"--rate-me", "", "show the rate-me flow over the lobby (with --screenshot: its first popup)",
         &ProgramOptions::rateMe, {}},
        {"--find-room", "", "connect, join or create a room of two, print its players as they come, exit",
         &ProgramOptions::findRoom, {}},
        {"--find-room-seconds", "SECONDS", "give --find-room up after SECONDS of real time (default 60)", nullptr,
         [](ProgramOptions& options, std::string_view value) -> std::string
         {
             const std::optional<double> seconds = ParseSeconds(value, 3600.0);
             if (!seconds || *seconds <= 0.0)
                 return BadValue("--find-room-seconds", value, "a number of seconds above 0, at most 3600");
             options.findRoomSeconds = *seconds;
             return {};
         }},
    };
    return specs;
}

// Names must match exactly, with no abbreviations and no difference in case allowed. Null means
// that the option is unknown.
const OptionRule* FindRule(std::string_view name)
{
    for (const OptionRule& rule : Rules())
        if (rule.name == name)
            return &rule;
    return nullptr;
}

} // namespace

CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments)
{
    CommandLineResult result;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        std::string_view name = arguments[i];
        std::optional<std::string_view> inlineValue;
        if (const size_t equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos)
        {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const OptionRule* rule = FindRule(name);
        if (!rule)
        {
            // Quotes the argument as it was typed, including any "=value" that was split off
            // above.
            result.error = "unknown option \"" + EscapeForTerminal(arguments[i]) + "\"";
            return result;
        }
        if (rule->flag)
        {
            // Even "--headless=" is refused, because an empty inline value still counts as given.
            if (inlineValue)
            {
                result.error = std::string(name) + " takes no value";
                return result;
            }
            result.options.*(rule->flag) = true;
            continue;
        }
        if (!inlineValue)
        {
            // "--data-dir --headless" forgot the folder; a value that looks like an option
            // can still be given as "--data-dir=--odd-name".
            if (i + 1 >= arguments.size() || arguments[i + 1].starts_with("--"))
            {
                result.error = "missing value " + std::string(rule->valueName) + " for " + std::string(name);
                return result;
            }
            // The increment consumes the value, so that the loop doesn't take it for the next
            // option.
            inlineValue = arguments[++i];
        }
        // The setter's answer goes straight into the result, where an empty string means success.
        // An option given twice is simply set twice, so the later value wins.
        result.error = rule->set(result.options, *inlineValue);
        if (!result.error.empty())
            return result;
    }
    // A screenshot is read back from a window's frame; headless runs have none.
    if (result.options.headless && result.options.screenshot)
        result.error = "--screenshot needs a window and can't be combined with --headless";
    return result;
}

std::string EscapeForTerminal(std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
        // in the test below. As unsigned values they are copied unchanged, which keeps UTF-8 text
        // readable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
        {
            escaped += "\\x";
            // The high half of the byte comes first: 0x1b gives '1' and then 'b', so the output is
            // \x1b. Doubling a typed backslash keeps that apart from the same four characters
            // entered literally.
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0xf];
        }
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

std::string UsageText()
{
    std::string text = "usage: navalbattle [options]\n\noptions:\n";
    for (const OptionRule& rule : Rules())
    {
        std::string left = "  " + std::string(rule.name);
        if (!rule.valueName.empty())
            left += " " + std::string(rule.valueName);
        // Help starts at column 24, or two spaces after a longer left part: "  --seed S" is padded
        // from 10 to 24 characters, while "  --find-room-seconds SECONDS" grows from 29 to 31.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + std::string(rule.help) + "\n";
    }
    return text;
}

} // namespace Game
