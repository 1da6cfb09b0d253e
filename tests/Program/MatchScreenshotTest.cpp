// A window playing the autopilot's matches keeps the frame asked for: the picture of a
// moment of a seeded match (a tow, the winning moment) can be taken again at will.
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

Outcome RunGame(const std::string& arguments)
{
    return Testing::RunGame(arguments, {"SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy"});
}

TEST(MatchScreenshotTest, AWindowedMatchKeepsTheFrameAskedForAndSaysWhenTheMatchEndedFirst)
{
    const std::filesystem::path picture = std::filesystem::temp_directory_path() /
                                          ("navalbattle-match-shot-" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(picture);
    const std::string match = "--matches 1 --frame-time 0.05 --fps 1000 --seed 5 --size 320x180 ";
    const Outcome taken = RunGame(match + "--screenshot " + picture.string() + " --at 20");
    ASSERT_EQ(taken.status, 0) << taken.output;
    EXPECT_NE(taken.output.find("match 1: winner="), std::string::npos) << taken.output;
    EXPECT_NE(taken.output.find("screenshot after 20.0 s saved to"), std::string::npos) << taken.output;
    ASSERT_TRUE(std::filesystem::is_regular_file(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
    std::filesystem::remove(picture);

    const Outcome late = RunGame(match + "--screenshot " + picture.string() + " --at 600");
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("no screenshot: the matches ended before 600 s"), std::string::npos)
        << late.output;
    EXPECT_FALSE(std::filesystem::exists(picture));
}

} // namespace
