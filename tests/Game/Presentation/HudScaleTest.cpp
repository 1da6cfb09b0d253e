// The match interface's size on screens of several shapes.
#include "Game/Presentation/HudScale.h"

#include <gtest/gtest.h>

namespace
{

TEST(HudScaleTest, WideScreensScaleTheLayoutAndTallOnesKeepFingerSizedCells)
{
    const Game::HudScale scale;
    const struct
    {
        int width;
        int height;
        float expected; // pixels per canvas unit
    } cases[] = {
        {1280, 720, 1.0f},                    // the layout as drawn
        {2560, 1440, 2.0f},                   // twice as wide, twice as large
        {720, 1280, 0.92f * 720.0f / 420.0f}, // the energy panel spans 92% of the width
        {1080, 2400, 0.92f * 1080.0f / 420.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, scale.ScaleFor(c.width, c.height), 1e-4f) << c.width << "x" << c.height;
    // Upright, an energy cell (30 canvas units wide) is at least 45 pixels: a fingertip.
    EXPECT_GE(30.0f * scale.ScaleFor(720, 1280), 45.0f);
    EXPECT_GT(scale.ScaleFor(720, 1280), scale.ScaleFor(1280, 720) * 720.0f / 1280.0f * 2.0f)
        << "far larger than the landscape layout squeezed into the width";
}

// The result panel's scale upright: its 560-unit backdrop fits, and Restart (220 x 60 units)
// stays larger than in the landscape layout squeezed into the width.
TEST(HudScaleTest, TheResultPanelFitsAnUprightScreen)
{
    Game::HudScale scale;
    scale.portraitSpan = 580.0f;
    scale.portraitFill = 0.98f;
    for (const int width : {720, 1080, 1440})
    {
        const float f = scale.ScaleFor(width, width * 16 / 9);
        EXPECT_LE(560.0f * f, static_cast<float>(width)) << width;
        EXPECT_GT(60.0f * f, 60.0f * static_cast<float>(width) / 1280.0f * 2.0f) << width;
    }
}

} // namespace
