// Runs the built program and checks its exit status and output.
#include "tests/Support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

using Outcome = Testing::ProgramOutcome;

// Runs the game, with its standard error in the output.
Outcome RunProgram(const std::string& arguments, const std::string& environment = "")
{
    return Testing::RunGame(arguments, {environment});
}

// A folder name of this run's own (removed first): parallel runs of these tests, on one
// machine, must not use each other's folders.
std::filesystem::path FreshPath(const std::string& name)
{
    // The process id separates parallel test programs and the counter separates calls within one:
    // for the name "a" in process 42 the first two calls give a-42-1 and a-42-2.
    static int made = 0;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    // Nothing is created here: callers get a path that does not exist, and either the program, a
    // copy or the test itself makes it.
    std::filesystem::remove_all(path);
    return path;
}

// One command line with the exit status and message it must give.
struct ProgramCase
{
    const char* arguments;
    int status;
    const char* expectedOutput; // a part of the output
};

TEST(ProgramTest, ArgumentsGiveTheirExitStatusAndMessage)
{
    // Status 2 stands for a command line that is refused, 1 for a run that could not start. In the
    // --data-dir case the following option must not be swallowed as the folder's name. In the last
    // case the shell's printf produces a real escape byte, and the message must show it as the
    // four characters \x1b instead of sending it to the terminal.
    const ProgramCase cases[] = {
        {"--version", 0, "navalbattle 0.1.0"},
        {"--help", 0, "usage: navalbattle"},
        {"--headless --frames 100", 0, "ran 100 frames"},
        {"--headless --frames 0", 0, "ran 0 frames"},
        {"--headless --frames 10 --seed 7", 0, "ran 10 frames"},
        {"--frames abc", 2, "invalid value \"abc\" for --frames"},
        {"--frames -1", 2, "invalid value \"-1\" for --frames"},
        {"--frames", 2, "missing value N for --frames"},
        {"--bogus", 2, "unknown option \"--bogus\""},
        {"--headless --frames 5 --scene NoSuchScene", 1, "could not open the scene \"NoSuchScene\""},
        {"--headless --screenshot x.png --frames 10", 2, "--screenshot needs a window"},
        {"--headless --screenshot x.png --scene GameplayScene", 2, "can't be combined with --headless"},
        {"--screenshot x.png --at 1e9", 2, "invalid value \"1e9\" for --at"},
        {"--data-dir --headless --frames 1", 2, "missing value DIR for --data-dir"},
        {"--frames \"$(printf '1\\033[31m')\"", 2, "invalid value \"1\\x1b[31m\" for --frames"},
    };
    for (const ProgramCase& c : cases)
    {
        const Outcome outcome = RunProgram(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expectedOutput), std::string::npos) << c.arguments << "\n"
                                                                            << outcome.output;
    }
}

// Start-up timings read the line of a window's last frame: it comes once that frame is shown,
// before the run's closing line; a headless run shows no frame and has none.
TEST(ProgramTest, AWindowsLastFrameSaysWhenItIsShown)
{
    const std::filesystem::path dir = FreshPath("navalbattle-program-shown");
    const Outcome window =
        RunProgram("--scene GameplayScene --size 320x180 --frames 3 --data-dir " + dir.string(),
                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(window.status, 0) << window.output;
    const size_t shown = window.output.find("navalbattle: frame 3 shown\n");
    ASSERT_NE(shown, std::string::npos) << window.output;
    // Frames before the last must print nothing of the kind.
    EXPECT_EQ(window.output.find("frame 1 shown"), std::string::npos) << window.output;
    EXPECT_LT(shown, window.output.find("ran 3 frames")) << window.output;
    // The second command does open a window but draws no frame, so it has no last frame to report
    // either.
    for (const char* arguments : {"--headless --frames 3", "--scene GameplayScene --size 320x180 --frames 0"})
    {
        const Outcome none = RunProgram(arguments, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        EXPECT_EQ(none.output.find(" shown"), std::string::npos) << arguments << "\n" << none.output;
    }
}

TEST(ProgramTest, UsageErrorsPrintTheUsage)
{
    const Outcome outcome = RunProgram("--frames -1");
    EXPECT_NE(outcome.output.find("usage: navalbattle"), std::string::npos) << outcome.output;
}

TEST(ProgramTest, DataDirIsCreatedAndUsed)
{
    // The folder does not exist yet, so finding it after the run shows that the program created
    // it.
    const std::filesystem::path dir = FreshPath("navalbattle-program-test");
    const Outcome outcome = RunProgram("--headless --frames 2 --data-dir " + dir.string());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << outcome.output;
    std::filesystem::remove_all(dir);
}

TEST(ProgramTest, UnusableDataDirIsAFailure)
{
    // A regular file stands where a parent folder is needed, so creating the folder fails even for
    // a user whom file permissions would not stop.
    const std::filesystem::path file = FreshPath("navalbattle-program-test-file");
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const Outcome outcome = RunProgram("--headless --frames 2 --data-dir " + (file / "inside").string());
    // Status 1 rather than 2: the argument is well formed, and the failure comes only when the
    // folder is used.
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot use the data folder"), std::string::npos) << outcome.output;
    std::filesystem::remove(file);
}

} // namespace

namespace
{

// Returns the whole file byte for byte, or an empty string when it cannot be opened, so a missing
// file shows up in the caller's own check of the text.
std::string ReadFile(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    std::string text;
    char buffer[4096];
    size_t read = 0;
    // The last block is usually shorter than the buffer, so only the bytes read are appended; a
    // read of 0 ends the loop.
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    return text;
}

// Only the match lines: the summary's speed depends on the machine.
std::string MatchLines(const std::string& output)
{
    std::string lines;
    size_t start = 0;
    while (start < output.size())
    {
        const size_t end = output.find('\n', start);
        const std::string line =
            output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. "summary: matches=2" is therefore left out although it contains "match".
        if (line.rfind("match ", 0) == 0)
            lines += line + "\n";
        // Text after the last newline counts as a line too, and then there is nothing left to step
        // to. When the output ends in a newline, start becomes its size and the loop condition
        // ends it.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

TEST(ProgramMatchesTest, SameSeedPlaysTheSameMatches)
{
    const Outcome first = RunProgram("--headless --matches 2 --seed 11");
    const Outcome second = RunProgram("--headless --matches 2 --seed 11");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string lines = MatchLines(first.output);
    EXPECT_EQ(lines, MatchLines(second.output));
    // One line per match in the agreed form, then the summary.
    EXPECT_NE(lines.find("match 1: winner="), std::string::npos) << first.output;
    // Two outputs without match lines would also compare equal, so the lines are checked to be
    // there as well.
    EXPECT_NE(lines.find("match 2: winner="), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("summary: matches=2 player="), std::string::npos) << first.output;
    EXPECT_EQ(first.output.rfind("seed: 11\n", 0), 0u) << "the seed comes first";
}

TEST(ProgramMatchesTest, WithoutASeedTheSeedUsedIsPrinted)
{
    // Headless alone plays one match.
    const Outcome outcome = RunProgram("--headless");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ASSERT_EQ(outcome.output.rfind("seed: ", 0), 0u) << outcome.output;
    // The space after the 1 keeps a count such as 10 from passing.
    EXPECT_NE(outcome.output.find("summary: matches=1 "), std::string::npos) << outcome.output;
}

TEST(ProgramDataTest, SecondRunKeepsWhatTheFirstCommitted)
{
    const std::filesystem::path dir = FreshPath("navalbattle-keeps-data");
    const Outcome first = RunProgram("--headless --frames 120 --data-dir " + dir.string());
    ASSERT_EQ(first.status, 0) << first.output;
    // A match fills the docks from the fleet, so quitting writes the player's ships.
    std::filesystem::path ship;
    // The folders between the data folder and ships are not assumed; the file is found by its own
    // name and that of its direct parent.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.path().filename() == "0.json" && entry.path().parent_path().filename() == "ships")
            ship = entry.path();
    ASSERT_FALSE(ship.empty()) << "no ships/0.json under " << dir;
    // The player's own edit, as the editor would store it.
    {
        // Opening with "wb" empties the file first, so none of the first run's ship remains. It is
        // closed before the second run starts, which puts the buffered text on disk.
        std::FILE* file = std::fopen(ship.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(R"({"hullId":2,"attachments":[{"attachmentId":3,"slotId":4}]})", file);
        std::fclose(file);
    }
    const Outcome second = RunProgram("--headless --frames 120 --data-dir " + dir.string());
    ASSERT_EQ(second.status, 0) << second.output;
    // The second run also fills the docks and quits, so the edited ids survive only if the stored
    // ship was loaded instead of being replaced by a default one.
    const std::string kept = ReadFile(ship);
    EXPECT_NE(kept.find("\"hullId\":2"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\"slotId\":4"), std::string::npos) << kept;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));
    std::filesystem::remove_all(dir);
}

TEST(ProgramResourcesTest, BrokenConfigurationStopsStartUpNamingTheFile)
{
    const struct
    {
        const char* file;
        const char* broken;
    } assets[] = {
        {"ShipsConfig", "{ \"hulls\": [ truncated"},
        {"SimulationConfig", "{ \"general\": "},
    };
    const std::filesystem::path root = FreshPath("navalbattle-broken-resources");
    for (const auto& asset : assets)
    {
        SCOPED_TRACE(asset.file);
        // The previous round leaves a copy with one asset deleted, and copying onto existing files
        // without an overwrite option is an error, so each round starts from nothing.
        std::filesystem::remove_all(root);
        std::filesystem::copy(NAVAL_SOURCE_DIR "/resources", root, std::filesystem::copy_options::recursive);
        const std::filesystem::path path = root / (std::string(asset.file) + ".json");
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(asset.broken, file);
            std::fclose(file);
        }
        const Outcome outcome = RunProgram("--headless --frames 5", "NAVAL_RESOURCES=" + root.string());
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_NE(outcome.output.find(path.filename().string()), std::string::npos) << outcome.output;
        // Second half of the round: the same asset is now absent instead of malformed, and must
        // stop start-up just as well. Here the message has to name the asset, not necessarily with
        // its extension.
        std::filesystem::remove(path);
        const Outcome missing = RunProgram("--headless --frames 5", "NAVAL_RESOURCES=" + root.string());
        EXPECT_EQ(missing.status, 1) << missing.output;
        EXPECT_NE(missing.output.find(asset.file), std::string::npos) << missing.output;
    }
    std::filesystem::remove_all(root);
}

// One member of a valid asset replaced by a value that start-up must refuse. The value is kept as
// JSON so that a case can hold an array, a string or a number of either sign and any size.
struct BrokenValueCase
{
    const char* file;    // the asset, without ".json"
    const char* pointer; // the member changed
    nlohmann::json value;
    const char* expected; // names the member and its value
};

// Catalogues and tunings that would start and play empty matches stop start-up instead,
// naming the file and the value; each message is printed once.
TEST(ProgramResourcesTest, ValuesThatBreakAMatchStopStartUpNamingFileAndValue)
{
    // The large deck sizes guard against narrowing: 4294967300 is 2^32 + 4 and would pass as 4 if
    // cut to 32 bits, while 3000000000 would turn into -1294967296. The message must show the
    // number as configured. Indices count from 0, so /attachments/1 is the second attachment,
    // written attachments[1] in the message.
    const BrokenValueCase cases[] = {
        {"ShipsConfig", "/hulls", nlohmann::json::array(), "hulls is empty"},
        {"ShipsConfig", "/shipsDeckSize", 0, "shipsDeckSize is 0"},
        {"ShipsConfig", "/shipsDeckSize", -4, "shipsDeckSize is -4"},
        {"ShipsConfig", "/shipsDeckSize", 3000000000u, "shipsDeckSize is 3000000000"},
        {"ShipsConfig", "/shipsDeckSize", 4294967300u, "shipsDeckSize is 4294967300"},
        {"ShipsConfig", "/shipsDeckSize", 1e9, "shipsDeckSize is 1000000000"},
        {"ShipsConfig", "/attachments/1/energyCost", 2147483647, "attachments[1].energyCost is 2147483647"},
        {"ShipsConfig", "/attachments/2/templatePath", "Ships/Attachments/Anchor",
         "attachments[2].templatePath is \"Ships/Attachments/Anchor\""},
        {"SimulationConfig", "/general/maxEnergyAmount", 0, "general.maxEnergyAmount is 0"},
        {"SimulationConfig", "/general/energyRestoredPerSecond", -1, "general.energyRestoredPerSecond is -1"},
    };
    for (const BrokenValueCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + c.pointer);
        const std::filesystem::path root = FreshPath("navalbattle-broken-values");
        std::filesystem::copy(NAVAL_SOURCE_DIR "/resources", root, std::filesystem::copy_options::recursive);
        const std::filesystem::path path = root / (std::string(c.file) + ".json");
        nlohmann::json asset = nlohmann::json::parse(ReadFile(path));
        // Only this member changes and the rest stays as shipped, so a refusal can be put down to
        // it.
        asset[nlohmann::json::json_pointer(c.pointer)] = c.value;
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(asset.dump().c_str(), file);
            std::fclose(file);
        }
        const Outcome outcome = RunProgram("--headless --frames 5", "NAVAL_RESOURCES=" + root.string());
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        // The quote after the asset's name is left out, so the search does not depend on what
        // follows the name.
        const std::string line = "navalbattle: start-up failed: configuration asset \"" + std::string(c.file);
        const size_t failed = outcome.output.find(line);
        ASSERT_NE(failed, std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find(line, failed + 1), std::string::npos) << "printed once\n"
                                                                            << outcome.output;
        // Cut to the one line, so the path and the offending value must stand together in the
        // failure message and not somewhere else in the output.
        const std::string message = outcome.output.substr(failed, outcome.output.find('\n', failed) - failed);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // The asset is read once: a load failure is logged once, not once per reader.
        const size_t logged = outcome.output.find("[Config]");
        // No such line at all is fine too: a file that parses but holds a bad value need not be
        // logged as a load failure.
        EXPECT_TRUE(logged == std::string::npos ||
                    outcome.output.find("[Config]", logged + 1) == std::string::npos)
            << outcome.output;
        std::filesystem::remove_all(root);
    }
}

TEST(ProgramDisplayTest, NoDisplayPlaysAHeadlessMatchInstead)
{
    const struct
    {
        const char* name;
        const char* environment;
    } cases[] = {
        // What a player's machine without a display has: no driver asked for. SDL would fall
        // back to its invisible offscreen window, which must not count as a display.
        {"no driver asked for", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
        {"a driver that finds no display", "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A run that hangs ends as a failure instead of stopping the test suite.
        const Outcome outcome = RunProgram("--seed 3", std::string(c.environment) + " timeout 120");
        // timeout ends a hanging run with a status of its own, 124, so the hang fails this check.
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        // One line about the display, then exactly the usual lines of one headless match.
        EXPECT_EQ(outcome.output.rfind("navalbattle: no display available", 0), 0u) << outcome.output;
        // Searching across the line break pins the order: the seed line is followed directly by
        // the first match.
        EXPECT_NE(outcome.output.find("\nseed: 3\nmatch 1: winner="), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("\nsummary: matches=1 "), std::string::npos) << outcome.output;
        // The four lines are the display notice, the seed, the match and the summary; a repeated
        // notice or an extra warning would raise the count.
        EXPECT_EQ(4, std::count(outcome.output.begin(), outcome.output.end(), '\n')) << outcome.output;
    }
}

} // namespace
