/*
 * Checks how safe-area margins are clamped and how the safe area and orientation follow the screen
 * size. Screen keeps its state in static calls, so the fixture remembers the size at the start and
 * restores it afterwards, clearing the safe area too. Clamping is tested with an explicit size
 * passed in, the rest through SetSize.
 */
#include "Engine/Platform/Screen.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Engine::Screen;
using Engine::ScreenMargins;

class ScreenTest : public ::testing::Test
{
protected:
    ScreenTest() : m_width(Screen::Width()), m_height(Screen::Height()) {}
    ~ScreenTest() override
    {
        Screen::SetSize(m_width, m_height);
        Screen::ClearSafeArea();
    }
    int m_width, m_height;
};

TEST_F(ScreenTest, MarginsThatDoNotFitAreClampedToHalfOfEachAxis)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Margins are listed as left, top, right, bottom. Opposite sides share a limit of half their
    // axis, 640 across and 360 down here. For 600 + 200 = 800 the factor is 640 / 800 = 0.8, which
    // gives 480 and 160.
    const struct
    {
        ScreenMargins given;
        ScreenMargins wanted;
    } cases[] = {
        {{40, 30, 20, 10}, {40, 30, 20, 10}}, // fits: unchanged
        {{-5, nan, 0, 10}, {0, 0, 0, 10}},    // negative and not-a-number: none
        {{900, 0, 900, 0}, {320, 0, 320, 0}}, // 1800 of 1280 wide: half the width, in proportion
        {{600, 0, 200, 0}, {480, 0, 160, 0}}, // 800 > 640: shrunk 3 to 1
        {{0, 5000, 0, 0}, {0, 360, 0, 0}},    // taller than the screen: half of it
        {{inf, 0, 0, inf}, {640, 0, 0, 360}}, // endless: the screen, then half
    };
    for (const auto& c : cases)
    {
        const ScreenMargins m = Screen::ClampMargins(c.given, 1280, 720);
        EXPECT_FLOAT_EQ(m.left, c.wanted.left);
        EXPECT_FLOAT_EQ(m.top, c.wanted.top);
        EXPECT_FLOAT_EQ(m.right, c.wanted.right);
        EXPECT_FLOAT_EQ(m.bottom, c.wanted.bottom);
    }
}

TEST_F(ScreenTest, SafeAreaFollowsTheSizeAndOrientationFollowsTheSides)
{
    Screen::SetSize(1280, 720);
    EXPECT_EQ(Screen::Orientation(), Engine::ScreenOrientation::Landscape);
    Screen::SetSafeAreaMargins({100, 20, 50, 10});
    // The rectangle starts at the bottom left, so y is the bottom margin: 1280 - 100 - 50 = 1130
    // wide and 720 - 20 - 10 = 690 high.
    EXPECT_EQ(Screen::SafeArea(), (Engine::Rect{100, 10, 1130, 690}));
    Screen::SetSize(720, 1280);
    EXPECT_EQ(Screen::Orientation(), Engine::ScreenOrientation::Portrait);
    // The margins are kept, not the rectangle made from them, so the new size gives 720 - 150 =
    // 570 by 1280 - 30 = 1250.
    EXPECT_EQ(Screen::SafeArea(), (Engine::Rect{100, 10, 570, 1250}));
    Screen::SetSafeArea({0, 0, 700, 1280}); // a fixed rectangle replaces the margins
    EXPECT_EQ(Screen::SafeArea(), (Engine::Rect{0, 0, 700, 1280}));
    Screen::ClearSafeArea();
    EXPECT_EQ(Screen::SafeArea(), (Engine::Rect{0, 0, 720, 1280}));
}

} // namespace
