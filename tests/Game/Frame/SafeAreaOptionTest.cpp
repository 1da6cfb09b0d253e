/*
 * Checks the --safe-area option in two parts: parsing its four margins from the command line, and
 * turning them into the screen's safe area. Parsing needs no engine state, while applying changes
 * the global screen, so only the second part has a fixture that restores it. The margins come as
 * left, top, right and bottom, in pixels.
 */
#include "Game/Frame/SafeAreaOption.h"

#include "Engine/Platform/Screen.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

namespace
{
using Game::ParseCommandLine;

Game::CommandLineResult Parse(std::vector<std::string_view> arguments)
{
    return ParseCommandLine(arguments);
}

TEST(SafeAreaOption, ReadsFourPixelCountsAndRefusesAnythingElse)
{
    const Game::CommandLineResult good = Parse({"--safe-area", "0,80.5,12,40"});
    ASSERT_TRUE(good.Succeeded()) << good.error;
    ASSERT_TRUE(good.options.safeArea);
    EXPECT_EQ(*good.options.safeArea, (std::array<float, 4>{0.0f, 80.5f, 12.0f, 40.0f}));
    EXPECT_TRUE(Parse({"--safe-area=1,2,3,4"}).Succeeded());

    // Covers a wrong count, an empty field, a negative number, text, a trailing comma, a leading
    // space and an empty value. The nan and inf cases matter because common float parsers accept
    // them as numbers.
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,,3,4", "-1,0,0,0", "a,b,c,d", "nan,0,0,0", "inf,0,0,0",
                            "1,2,3,4,", " 1,2,3,4", ""})
    {
        SCOPED_TRACE(bad);
        const Game::CommandLineResult result = Parse({"--safe-area", bad});
        EXPECT_FALSE(result.Succeeded());
        EXPECT_NE(result.error.find("--safe-area"), std::string::npos) << result.error;
    }
    // The option stands last with no value after it.
    EXPECT_FALSE(Parse({"--safe-area"}).Succeeded());
}

class SafeAreaOptionApply : public ::testing::Test
{
protected:
    ~SafeAreaOptionApply() override
    {
        Engine::Screen::ClearSafeArea();
        Engine::Screen::SetSize(m_width, m_height);
    }
    Testing::LogCapture m_log;
    // Read when the fixture is constructed, before a test changes the size, so the destructor can
    // put the original back.
    int m_width = Engine::Screen::Width(), m_height = Engine::Screen::Height();
};

TEST_F(SafeAreaOptionApply, MarginsBecomeTheSafeAreaAndOversizedOnesAreClampedWithAWarning)
{
    Engine::Screen::SetSize(1280, 720);
    Game::ProgramOptions options;
    options.safeArea = std::array<float, 4>{100, 20, 50, 0};
    Game::ApplySafeAreaOption(options);
    // The width is 1280 - 100 - 50 = 1130 and the height 720 - 20 - 0 = 700. The rectangle's y is
    // the bottom margin, 0 here, so y counts from the bottom edge.
    EXPECT_EQ(Engine::Screen::SafeArea(), (Engine::Rect{100, 0, 1130, 700}));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 0);

    options.safeArea = std::array<float, 4>{2000, 0, 0, 900};
    Game::ApplySafeAreaOption(options);
    // The left margin of 2000 is cut to 640, half the width, and the bottom one of 900 to 360,
    // half the height. That leaves 1280 - 640 = 640 by 720 - 360 = 360.
    EXPECT_EQ(Engine::Screen::SafeArea(), (Engine::Rect{640, 360, 640, 360}));
    // Two margins were cut, but one warning covers them, giving both the requested and the used
    // values.
    ASSERT_EQ(m_log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(m_log.Contains("--safe-area 2000,0,0,900 does not fit the 1280x720 screen"));
    EXPECT_TRUE(m_log.Contains("640,0,0,360"));
}

} // namespace
