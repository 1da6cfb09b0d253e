// A window with a fixed frame time plays the very match a headless run plays: same seed,
// same frame time, same autopilot, the same match line.
#include "tests/Support/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

using Outcome = Testing::ProgramOutcome;

// The printed lines alone (standard error left out), within five minutes.
Outcome RunGame(const std::string& arguments, const std::string& environment = "")
{
    return Testing::RunGame(arguments, {environment, false, 300});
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
