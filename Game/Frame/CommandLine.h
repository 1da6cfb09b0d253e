#pragma once
// The options of the program `navalbattle` and their parser. Parsing only reads; the
// program acts on what it finds.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Game
{

inline constexpr std::string_view PROGRAM_VERSION_TEXT = "navalbattle 0.1.0";

// Exit statuses of the program.
inline constexpr int EXIT_STATUS_OK = 0;
inline constexpr int EXIT_STATUS_FAILURE = 1;             // start-up or the first scene failed
inline constexpr int EXIT_STATUS_USAGE = 2;               // unknown option or bad value
inline constexpr double DEFAULT_SCREENSHOT_SECONDS = 5.0; // --at when not given
inline constexpr double MAX_SCREENSHOT_SECONDS = 600.0;   // --at: the longest a match lasts

// A window or screenshot size in pixels.
struct ScreenSize
{
    int width = 0;
    int height = 0;
};

struct ProgramOptions
{
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<int64_t> frames;                   // run this many frames, then quit (0 or more)
    std::optional<uint64_t> seed;                    // seeds the process-wide random generator
    std::optional<std::filesystem::path> dataDir;    // the per-user data folder
    std::optional<int> matches;                      // headless matches to play (1 or more)
    std::optional<int> jobs;                         // matches played at once (default: every core)
    std::optional<double> frameTime;                 // seconds of game time a frame (above 0, at most 1)
    std::optional<std::string> scene;                // the first scene instead of "StartupScene"
    std::optional<std::filesystem::path> screenshot; // PNG written after `at` seconds
    std::optional<double> at;                        // seconds of game time (0 to 600)
    std::optional<std::string> language;             // this run's language by name; the stored choice stays
    std::optional<std::string> backend;              // the backend's base address for this run
    std::optional<std::filesystem::path> backendCa;  // an extra trusted authority for it (PEM)
    bool leaderboard = false;                        // print the boards and exit
    // Unsafe margins LEFT, TOP, RIGHT, BOTTOM in pixels, as a phone's notch would leave.
    std::optional<std::array<float, 4>> safeArea;
    std::optional<ScreenSize> size; // the window and screenshot size (--size WxH)
    std::optional<std::string> realtime; // HOST:PORT of the realtime server for this run
    bool findRoom = false;               // find a room of two, print who comes, exit
    double findRoomSeconds = 60.0;       // --find-room gives up after this long
    std::optional<int> fps;                          // a window's frame cap (1 or more; default 60)
    std::optional<std::string> analyticsEndpoint;    // where this run's analytics batches go
    bool rateMe = false;                             // the rate-me flow over the lobby
};

struct CommandLineResult
{
    ProgramOptions options;
    std::string error; // empty when parsing succeeded; names the offending option otherwise

    [[nodiscard]] bool Succeeded() const noexcept { return error.empty(); }
};

// Parses the arguments after the program name. "--name value" and "--name=value" both work.
[[nodiscard]] CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments);

// `text` with control bytes as \xNN (and '\' doubled), safe to echo to a terminal.
[[nodiscard]] std::string EscapeForTerminal(std::string_view text);

// The usage text printed by --help and after a usage error.
[[nodiscard]] std::string UsageText();

} // namespace Game
