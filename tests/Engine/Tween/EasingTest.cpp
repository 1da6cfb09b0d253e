/*
 * Samples every easing curve listed at the bottom and checks its ends, its midpoint and its
 * general shape, then checks that names convert to eases and back. A row pairs an ease with the
 * shape it must have and its value at 0.5. The shape is measured from 1000 samples by noting the
 * lowest and highest values and whether the curve ever falls.
 */
#include "Engine/Tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Engine::Ease;
using Engine::Easing;

enum class Shape
{
    Monotonic,  // never goes back, stays in [0, 1]
    Overshoot,  // goes above 1 somewhere
    Undershoot, // goes below 0 somewhere
    Both,
    Bounces, // stays in [0, 1] but goes back somewhere
};

struct EaseCase
{
    Ease ease;
    Shape shape;
    float half; // value at t = 0.5
};

class EasingTest : public ::testing::TestWithParam<EaseCase>
{
};

TEST_P(EasingTest, EndsExactlyAndHasItsShape)
{
    const EaseCase c = GetParam();
    EXPECT_NEAR(Easing::Evaluate(c.ease, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(Easing::Evaluate(c.ease, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Easing::Evaluate(c.ease, 0.5f), c.half, 1e-4f);
    // Outside [0, 1] the progress is clamped.
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, -3.0f), Easing::Evaluate(c.ease, 0.0f));
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 7.0f), Easing::Evaluate(c.ease, 1.0f));

    // The extremes start at the curve's normal range, so they move only when a sample leaves [0,
    // 1].
    float lowest = 0.0f;
    float highest = 1.0f;
    bool goesBack = false;
    float previous = 0.0f;
    for (int i = 1; i <= 1000; ++i)
    {
        const float v = Easing::Evaluate(c.ease, static_cast<float>(i) / 1000.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        // The small slack keeps float rounding on a flat stretch from counting as a step back.
        goesBack = goesBack || v < previous - 1e-6f;
        previous = v;
    }
    const bool over = highest > 1.0f + 1e-3f;
    const bool under = lowest < -1e-3f;
    EXPECT_EQ(over, c.shape == Shape::Overshoot || c.shape == Shape::Both) << Easing::Name(c.ease);
    EXPECT_EQ(under, c.shape == Shape::Undershoot || c.shape == Shape::Both) << Easing::Name(c.ease);
    // The other shapes are left out because a curve that rises above 1 must come back down to end
    // there, and one that dips below 0 has already fallen from its start.
    if (c.shape == Shape::Monotonic || c.shape == Shape::Bounces)
    {
        EXPECT_EQ(goesBack, c.shape == Shape::Bounces) << Easing::Name(c.ease);
    }
}

TEST_P(EasingTest, NameRoundTrips)
{
    const Ease ease = GetParam().ease;
    ASSERT_FALSE(Easing::Name(ease).empty());
    // FromName returns an optional, so a name it does not know compares unequal and fails here.
    EXPECT_EQ(Easing::FromName(Easing::Name(ease)), ease);
}

// Sine and cosine of 45 degrees, about 0.7071. Halfway, OutSine has this value and InSine has one
// minus it, about 0.2929.
const float Sin45 = std::sqrt(0.5f);

// In and Out versions mirror each other, so their midpoints add up to 1: 0.125 and 0.875 for
// cubic, -0.015625 and 1.015625 for elastic. Each InOut curve passes through 0.5.
INSTANTIATE_TEST_SUITE_P(
    AllEases, EasingTest,
    ::testing::Values(
        EaseCase{Ease::Linear, Shape::Monotonic, 0.5f}, EaseCase{Ease::InQuad, Shape::Monotonic, 0.25f},
        EaseCase{Ease::OutQuad, Shape::Monotonic, 0.75f}, EaseCase{Ease::InOutQuad, Shape::Monotonic, 0.5f},
        EaseCase{Ease::InCubic, Shape::Monotonic, 0.125f}, EaseCase{Ease::OutCubic, Shape::Monotonic, 0.875f},
        EaseCase{Ease::InOutCubic, Shape::Monotonic, 0.5f},
        EaseCase{Ease::InSine, Shape::Monotonic, 1.0f - Sin45},
        EaseCase{Ease::OutSine, Shape::Monotonic, Sin45}, EaseCase{Ease::InOutSine, Shape::Monotonic, 0.5f},
        EaseCase{Ease::InBack, Shape::Undershoot, -0.0876975f},
        EaseCase{Ease::OutBack, Shape::Overshoot, 1.0876975f}, EaseCase{Ease::InOutBack, Shape::Both, 0.5f},
        EaseCase{Ease::InElastic, Shape::Undershoot, -0.015625f},
        EaseCase{Ease::OutElastic, Shape::Overshoot, 1.015625f},
        EaseCase{Ease::InOutElastic, Shape::Both, 0.5f}, EaseCase{Ease::InBounce, Shape::Bounces, 0.234375f},
        EaseCase{Ease::OutBounce, Shape::Bounces, 0.765625f},
        EaseCase{Ease::InOutBounce, Shape::Bounces, 0.5f}),
    [](const auto& info) { return std::string(Easing::Name(info.param.ease)); });

TEST(EasingNames, UnknownNameIsNone)
{
    EXPECT_FALSE(Easing::FromName("OutWobble").has_value());
    EXPECT_FALSE(Easing::FromName("").has_value());
    EXPECT_EQ(Easing::FromName("Linear"), Ease::Linear);
}

} // namespace
