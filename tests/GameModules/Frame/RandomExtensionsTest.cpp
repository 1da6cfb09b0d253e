/*
 * Checks the random helpers against the plain doubles of a twin generator, and the coin flip over
 * many draws.
 */
#include "GameModules/Frame/RandomExtensions.h"

#include <gtest/gtest.h>

namespace
{

TEST(RandomExtensionsTest, DrawsFollowTheGeneratorsDoubles)
{
    // Equal seeds keep both generators in step, so a helper that used more or fewer draws than
    // expected would break the later comparisons.
    Engine::RandomGenerator a(99);
    Engine::RandomGenerator b(99);
    for (int i = 0; i < 200; ++i)
    {
        const double d = Game::NextDouble(b);
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        EXPECT_DOUBLE_EQ(Game::NextRange(a, -4.0, 6.0), 10.0 * d - 4.0);
    }
    const double d1 = Game::NextDouble(b);
    const double d2 = Game::NextDouble(b);
    const Engine::Vector2 p = Game::NextCircleVector2(a, 3.0f);
    // Twice the radius 3 times the centred draw: 0.75 gives 1.5. x takes the first draw, y the
    // second.
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(6.0 * (d1 - 0.5)));
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(6.0 * (d2 - 0.5)));
    EXPECT_EQ(Game::NextCoinFlip(a), Game::NextDouble(b) >= 0.5);
}

TEST(RandomExtensionsTest, CoinFlipIsFair)
{
    Engine::RandomGenerator random(5);
    int heads = 0;
    for (int i = 0; i < 10000; ++i)
        heads += Game::NextCoinFlip(random) ? 1 : 0;
    EXPECT_NEAR(heads, 5000, 200);
}

} // namespace
