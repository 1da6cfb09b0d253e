// Balance runs: matches played on several cores print what one core prints, and the summary
// carries the win rates and lengths.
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
Outcome RunGame(const std::string& arguments)
{
    return Testing::RunGame(arguments, {"", false, 300});
}

// Everything but the summary's speed, which is wall-clock time.
std::string WithoutSpeed(const std::string& output)
{
    const size_t speed = output.find(" speed=");
    if (speed == std::string::npos)
        return output;
    return output.substr(0, speed) + output.substr(output.find(' ', speed + 1));
}

TEST(BalanceRunTest, AnyNumberOfJobsPrintsTheSameMatches)
{
    const Outcome one = RunGame("--headless --matches 6 --seed 11 --jobs 1");
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_NE(one.output.find("\nmatch 6: winner="), std::string::npos) << one.output;
    for (const char* jobs : {"4", "6"})
    {
        SCOPED_TRACE(jobs);
        const Outcome many = RunGame(std::string("--headless --matches 6 --seed 11 --jobs ") + jobs);
        ASSERT_EQ(many.status, 0) << many.output;
        EXPECT_EQ(WithoutSpeed(many.output), WithoutSpeed(one.output));
    }
    // Another seed plays other matches.
    const Outcome other = RunGame("--headless --matches 6 --seed 12 --jobs 4");
    ASSERT_EQ(other.status, 0) << other.output;
    EXPECT_NE(WithoutSpeed(other.output).substr(9), WithoutSpeed(one.output).substr(9));
}

TEST(BalanceRunTest, TheSummaryGivesWinRatesAndLengthQuartiles)
{
    const Outcome run = RunGame("--headless --matches 3 --seed 5 --jobs 2");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t summary = run.output.find("summary: matches=3 player=");
    ASSERT_NE(summary, std::string::npos) << run.output;
    const std::string line = run.output.substr(summary);
    for (const char* part : {" player-wins=", " bot-wins=", " length="})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
}

TEST(BalanceRunTest, JobsMustBeOneOrMore)
{
    for (const char* jobs : {"0", "-2", "many"})
    {
        SCOPED_TRACE(jobs);
        EXPECT_EQ(RunGame(std::string("--headless --matches 2 --jobs ") + jobs).status, 2);
    }
}

} // namespace
