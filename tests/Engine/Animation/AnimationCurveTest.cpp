/*
 * Checks curve evaluation between keys, at them and outside them, for the two ready-made shapes
 * and for a curve built key by key.
 */
#include "Engine/Animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using Engine::AnimationCurve;

struct CurvePoint
{
    float time;
    float linear;
    float easeInOut;
};

class AnimationCurveTest : public ::testing::TestWithParam<CurvePoint>
{
};

TEST_P(AnimationCurveTest, EvaluatesAndHoldsItsEnds)
{
    const CurvePoint p = GetParam();
    EXPECT_NEAR(AnimationCurve::Linear(1, 2, 3, 6).Evaluate(p.time), p.linear, 1e-5f);
    EXPECT_NEAR(AnimationCurve::EaseInOut(1, 2, 3, 6).Evaluate(p.time), p.easeInOut, 1e-5f);
}

// 1.5 is a quarter of the way from 1 to 3: linear gives 2 + 4 * 0.25 = 3, eased gives 2 + 4 * (3 *
// 0.0625 - 2 * 0.015625) = 2.625. Times -5 and 9 lie outside the keys and hold the end values.
INSTANTIATE_TEST_SUITE_P(Points, AnimationCurveTest,
                         ::testing::Values(CurvePoint{-5, 2, 2}, CurvePoint{1, 2, 2},
                                           CurvePoint{1.5f, 3, 2.625f}, CurvePoint{2, 4, 4},
                                           CurvePoint{3, 6, 6}, CurvePoint{9, 6, 6}));

TEST(AnimationCurveKeys, KeysStaySortedAndStepsHold)
{
    AnimationCurve curve;
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.0f);
    // The later key goes in first, so the curve has to sort. The infinite slopes turn the stretch
    // between the keys into a step: 1.9 still gives 1, 2.0 gives 5.
    curve.AddKey({2.0f, 5.0f, std::numeric_limits<float>::infinity(), 0.0f});
    curve.AddKey({0.0f, 1.0f, 0.0f, std::numeric_limits<float>::infinity()});
    ASSERT_EQ(curve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(curve.Keys().front().time, 0.0f);
    EXPECT_FLOAT_EQ(curve.Duration(), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.9f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 5.0f);
}

} // namespace
