// A window with a fixed frame time plays the very match a headless run plays: same seed,
// same frame time, same autopilot, the same match line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

struct Outcome
{
    int status = -1;
    std::string output; // standard output only
};

Outcome RunGame(const std::string& arguments, const std::string& environment = "")
{
    static int runs = 0;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() /
        ("navalbattle-windowed-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string command = "XDG_DATA_HOME=" + home.string() + " " + environment + " timeout 300 " +
                                std::string(NAVAL_BINARY_DIR "/Game/navalbattle ") + arguments +
                                " 2>/dev/null";
    Outcome outcome;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        size_t read = 0;
        while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            outcome.output.append(buffer.data(), read);
        const int raw = pclose(pipe);
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::filesystem::remove_all(home);
    return outcome;
}

std::string MatchLine(const std::string& output)
{
    const size_t start = output.find("match 1: ");
    if (start == std::string::npos)
        return {};
    return output.substr(start, output.find('\n', start) - start);
}

TEST(WindowedMatchTest, AWindowPlaysTheHeadlessMatchOfTheSameSeedAndFrameTime)
{
    const struct
    {
        const char* seed;
        const char* frameTime;
    } cases[] = {{"6", "0.1"}, {"2", "0.05"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("seed ") + c.seed + ", frame time " + c.frameTime);
        const std::string arguments =
            std::string("--matches 1 --size 320x180 --seed ") + c.seed + " --frame-time " + c.frameTime;
        const Outcome headless = RunGame("--headless " + arguments);
        const Outcome windowed = RunGame(arguments, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        ASSERT_EQ(headless.status, 0) << headless.output;
        ASSERT_EQ(windowed.status, 0) << windowed.output;
        ASSERT_NE(MatchLine(headless.output), "") << headless.output;
        EXPECT_EQ(MatchLine(windowed.output), MatchLine(headless.output));
    }
}

TEST(WindowedMatchTest, TheFrameTimeChangesTheMatch)
{
    // Steps of another length play another match: the option is not ignored.
    const Outcome shortFrames = RunGame("--headless --matches 1 --size 320x180 --seed 2 --frame-time 0.05");
    const Outcome longFrames = RunGame("--headless --matches 1 --size 320x180 --seed 2 --frame-time 0.1");
    ASSERT_EQ(shortFrames.status, 0) << shortFrames.output;
    ASSERT_EQ(longFrames.status, 0) << longFrames.output;
    EXPECT_NE(MatchLine(shortFrames.output), MatchLine(longFrames.output));
}

TEST(WindowedMatchTest, FrameTimeMustBeAboveZeroAndAtMostOneSecond)
{
    for (const char* value : {"0", "-0.1", "1.5", "abc"})
    {
        SCOPED_TRACE(value);
        EXPECT_EQ(RunGame(std::string("--headless --matches 1 --frame-time ") + value).status, 2);
    }
}

} // namespace
