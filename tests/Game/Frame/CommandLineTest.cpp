#include "Game/Frame/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Game::ParseCommandLine;

Game::CommandLineResult Parse(std::vector<std::string_view> arguments)
{
    return ParseCommandLine(arguments);
}

TEST(CommandLineTest, ReadsEveryOption)
{
    const auto result =
        Parse({"--headless", "--frames", "100", "--seed=42", "--data-dir", "/tmp/naval", "--matches", "3",
               "--scene", "LobbyScene", "--screenshot", "shot.png", "--at", "2.5"});
    ASSERT_TRUE(result.Succeeded()) << result.error;
    const Game::ProgramOptions& o = result.options;
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(o.frames, 100);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/naval"));
    EXPECT_EQ(o.matches, 3);
    EXPECT_EQ(o.scene, "LobbyScene");
    EXPECT_EQ(o.screenshot, std::filesystem::path("shot.png"));
    EXPECT_EQ(o.at, 2.5);
}

TEST(CommandLineTest, NoArgumentsLeaveTheDefaults)
{
    const auto result = Parse({});
    ASSERT_TRUE(result.Succeeded());
    EXPECT_FALSE(result.options.headless);
    EXPECT_FALSE(result.options.frames.has_value());
    EXPECT_FALSE(result.options.seed.has_value());
}

struct BadCase
{
    std::vector<std::string_view> arguments;
    std::string expectedError;
};

TEST(CommandLineTest, RejectsBadInputNamingTheOption)
{
    const BadCase cases[] = {
        {{"--frames", "abc"}, "invalid value \"abc\" for --frames"},
        {{"--frames", "-1"}, "invalid value \"-1\" for --frames"},
        {{"--frames", "12x"}, "invalid value \"12x\" for --frames"},
        {{"--frames"}, "missing value N for --frames"},
        {{"--seed", "-3"}, "invalid value \"-3\" for --seed"},
        {{"--matches", "0"}, "invalid value \"0\" for --matches"},
        {{"--at", "soon"}, "invalid value \"soon\" for --at"},
        {{"--at", "-1"}, "invalid value \"-1\" for --at"},
        {{"--data-dir="}, "invalid value \"\" for --data-dir"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"frames"}, "unknown option \"frames\""},
    };
    for (const BadCase& c : cases)
    {
        const auto result = Parse(c.arguments);
        EXPECT_FALSE(result.Succeeded()) << c.expectedError;
        EXPECT_NE(result.error.find(c.expectedError), std::string::npos) << result.error;
    }
}

TEST(CommandLineTest, UsageListsEveryOption)
{
    const std::string usage = Game::UsageText();
    for (const char* option :
         {"--help", "--version", "--headless", "--frames N", "--seed S", "--data-dir DIR", "--matches N",
          "--scene NAME", "--screenshot FILE", "--at SECONDS"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
