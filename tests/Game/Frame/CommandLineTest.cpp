/*
 * Feeds argument lists to Game::ParseCommandLine and checks either the options read or the error
 * text. Good input is compared field by field; bad input goes through tables that pair arguments
 * with a fragment the error must contain. The tests also hold the usage text to the options'
 * spelling and keep control bytes out of messages.
 */
#include "Game/Frame/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Game::ParseCommandLine;

// The arguments are views, so the text behind them must outlive the call; string literals do.
Game::CommandLineResult Parse(std::vector<std::string_view> arguments)
{
    return ParseCommandLine(arguments);
}

TEST(CommandLineTest, ReadsEveryOption)
{
    // Mixes both spellings in one call: "--seed=42" carries its value after the equals sign,
    // "--frames" takes the next word.
    const auto result = Parse({"--frames", "100", "--seed=42", "--data-dir", "/tmp/naval", "--matches", "3",
                               "--scene", "LobbyScene", "--screenshot", "shot.png", "--at", "2.5", "--fps", "30"});
    ASSERT_TRUE(result.Succeeded()) << result.error;
    const Game::ProgramOptions& o = result.options;
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(o.frames, 100);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/naval"));
    EXPECT_EQ(o.matches, 3);
    EXPECT_EQ(o.scene, "LobbyScene");
    EXPECT_EQ(o.screenshot, std::filesystem::path("shot.png"));
    // 2.5 is exact in binary, so a plain equality check is enough here.
    EXPECT_EQ(o.at, 2.5);
    EXPECT_EQ(o.fps, 30);
    // The flags; --headless can't go with --screenshot, so it is read on its own.
    const auto flags = Parse({"--headless", "--help", "--version"});
    ASSERT_TRUE(flags.Succeeded()) << flags.error;
    EXPECT_TRUE(flags.options.headless);
    EXPECT_TRUE(flags.options.help);
    EXPECT_TRUE(flags.options.version);
}

TEST(CommandLineTest, NoArgumentsLeaveTheDefaults)
{
    const auto result = Parse({});
    ASSERT_TRUE(result.Succeeded());
    EXPECT_FALSE(result.options.headless);
    // Frames and seed stay empty rather than zero, so a caller can tell "not given" from a number.
    EXPECT_FALSE(result.options.frames.has_value());
    EXPECT_FALSE(result.options.seed.has_value());
}

struct BadCase
{
    std::vector<std::string_view> arguments;
    // A fragment, not the whole message: the test searches for it inside the error.
    std::string expectedError;
};

TEST(CommandLineTest, RejectsBadInputNamingTheOption)
{
    // Numbers must use up their whole text, so "12x" fails although it starts with digits. A
    // separate word such as "--headless" is not taken as a value, which makes the value missing,
    // while "-1" is taken and then rejected as out of range. The last two rows give the
    // conflicting pair in both orders, since the clash must be found whichever comes first.
    const BadCase cases[] = {
        {{"--frames", "abc"}, "invalid value \"abc\" for --frames"},
        {{"--frames", "-1"}, "invalid value \"-1\" for --frames"},
        {{"--frames", "12x"}, "invalid value \"12x\" for --frames"},
        {{"--frames"}, "missing value N for --frames"},
        {{"--seed", "-3"}, "invalid value \"-3\" for --seed"},
        {{"--matches", "0"}, "invalid value \"0\" for --matches"},
        {{"--at", "soon"}, "invalid value \"soon\" for --at"},
        {{"--at", "-1"}, "invalid value \"-1\" for --at"},
        {{"--fps", "0"}, "invalid value \"0\" for --fps"},
        {{"--fps", "fast"}, "invalid value \"fast\" for --fps"},
        {{"--data-dir="}, "invalid value \"\" for --data-dir"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"frames"}, "unknown option \"frames\""},
        {{"--data-dir", "--headless"}, "missing value DIR for --data-dir"},
        {{"--scene", "--frames", "5"}, "missing value NAME for --scene"},
        {{"--at", "1e9"}, "invalid value \"1e9\" for --at"},
        {{"--at", "600.5"}, "invalid value \"600.5\" for --at"},
        {{"--headless", "--screenshot", "x.png"}, "--screenshot needs a window"},
        {{"--screenshot=x.png", "--frames", "10", "--headless"}, "can't be combined with --headless"},
    };
    for (const BadCase& c : cases)
    {
        const auto result = Parse(c.arguments);
        EXPECT_FALSE(result.Succeeded()) << c.expectedError;
        EXPECT_NE(result.error.find(c.expectedError), std::string::npos) << result.error;
    }
}

TEST(CommandLineTest, ValuesThatLookLikeOptionsNeedTheEqualsForm)
{
    // After an equals sign the value is taken as it stands, leading dashes included. 600 is the
    // largest time accepted: 600.5 is refused in the table above.
    const auto result = Parse({"--data-dir=--odd-name", "--at", "600", "--scene=-x"});
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_EQ(result.options.dataDir, std::filesystem::path("--odd-name"));
    EXPECT_EQ(result.options.at, 600.0);
    EXPECT_EQ(result.options.scene, "-x");
}

struct EscapeCase
{
    std::vector<std::string_view> arguments;
    std::string_view shown; // how the bad text appears in the message
};

TEST(CommandLineTest, ControlBytesInBadInputAreShownEscaped)
{
    using namespace std::string_view_literals;
    // The expected texts are raw strings, so "\x1b" there is four visible characters standing for
    // one byte. A backslash in the input is doubled, which keeps it distinct from an escape. The
    // sv suffix keeps the zero byte, which would otherwise end the string and leave it empty.
    const EscapeCase cases[] = {
        {{"--frames", "1\x1b[2J"}, R"("1\x1b[2J")"},
        {{"--bogus\r\n"}, R"("--bogus\x0d\x0a")"},
        {{"--at", "\x7f\\"}, R"("\x7f\\")"},
        {{"--seed", "\0"sv}, R"("\x00")"},
    };
    for (const EscapeCase& c : cases)
    {
        const auto result = Parse(c.arguments);
        ASSERT_FALSE(result.Succeeded());
        EXPECT_NE(result.error.find(c.shown), std::string::npos) << result.error;
        // Scans the whole message, not just the quoted part. The cast matters where char is
        // signed: a byte of 0x80 or more would be negative and wrongly count as below 0x20.
        for (const char byte : result.error)
            EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) << result.error;
    }
}

TEST(CommandLineTest, UsageListsEveryOption)
{
    const std::string usage = Game::UsageText();
    // The placeholder is part of the search, so renaming N or DIR in the usage text fails here
    // too.
    for (const char* option :
         {"--help", "--version", "--headless", "--frames N", "--seed S", "--data-dir DIR", "--matches N",
          "--scene NAME", "--screenshot FILE", "--at SECONDS", "--fps N"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLineTest, ReadsTheRealtimeOptions)
{
    const auto result = Parse({"--realtime", "127.0.0.1:6000", "--find-room", "--find-room-seconds=2.5"});
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_EQ(result.options.realtime, "127.0.0.1:6000");
    EXPECT_TRUE(result.options.findRoom);
    EXPECT_EQ(result.options.findRoomSeconds, 2.5);
    // Without arguments the search for a room is off, yet its time limit already holds 60 seconds.
    EXPECT_FALSE(Parse({}).options.findRoom);
    EXPECT_EQ(Parse({}).options.findRoomSeconds, 60.0);
    // The value needs a non-empty host and a port from 1 to 65535: a missing port, 0 and 70000 are
    // all refused, as is a bare ":5055". The waiting time must be above zero.
    const BadCase cases[] = {
        {{"--realtime", "127.0.0.1"}, "invalid value \"127.0.0.1\" for --realtime"},
        {{"--realtime", "host:0"}, "invalid value \"host:0\" for --realtime"},
        {{"--realtime", "host:70000"}, "invalid value \"host:70000\" for --realtime"},
        {{"--realtime", ":5055"}, "invalid value \":5055\" for --realtime"},
        {{"--find-room=yes"}, "--find-room takes no value"},
        {{"--find-room-seconds", "0"}, "invalid value \"0\" for --find-room-seconds"},
    };
    for (const BadCase& c : cases)
    {
        const auto bad = Parse(c.arguments);
        EXPECT_FALSE(bad.Succeeded()) << c.expectedError;
        EXPECT_NE(bad.error.find(c.expectedError), std::string::npos) << bad.error;
    }
    EXPECT_NE(Game::UsageText().find("--realtime HOST:PORT"), std::string::npos);
}

TEST(CommandLineTest, ReadsTheScreenSize)
{
    const auto wide = Parse({"--size", "1280x720"});
    ASSERT_TRUE(wide.Succeeded()) << wide.error;
    // The size is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(wide.options.size);
    EXPECT_EQ(wide.options.size->width, 1280);
    EXPECT_EQ(wide.options.size->height, 720);
    const auto tall = Parse({"--size=720x1280"});
    ASSERT_TRUE(tall.options.size);
    EXPECT_EQ(tall.options.size->width, 720);
    EXPECT_EQ(tall.options.size->height, 1280);
    EXPECT_FALSE(Parse({}).options.size);
    // Both numbers and a lowercase x are required, with nothing after them. 10 is too small a
    // width and 9000 too large a height.
    for (const char* bad : {"1280", "1280x", "x720", "1280X720", "10x720", "1280x9000", "-1280x720", "1280x720x3", ""})
    {
        const auto result = Parse({"--size", bad});
        EXPECT_FALSE(result.Succeeded()) << bad;
        // Looks for the option's name alone, so one check serves every bad text in the list.
        EXPECT_NE(result.error.find("for --size"), std::string::npos) << result.error;
    }
    EXPECT_NE(Game::UsageText().find("--size WxH"), std::string::npos);
}

} // namespace
