/*
 * Runs the same checks on two weighted bags, one that grows and one with a fixed capacity, then
 * looks at what is particular to each. Both draw from the engine's shared random generator, so the
 * fixture seeds it before each typed test.
 */
#include "GameModules/Frame/WeightedRandomBag.h"

#include "Engine/Core/Random.h"
#include "GameModules/Frame/WeightedRandomBagFast.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

template <class Bag> class WeightedBagTest : public ::testing::Test
{
protected:
    // A fixed seed repeats the same draws in every run, so the tolerance on the proportions cannot
    // fail by chance.
    WeightedBagTest() { Engine::Random::Seed(2024); }
    static Bag Make() { return Bag(8); }
};

// Both bags behave alike; the growing one ignores the capacity.
struct GrowingBag : Game::WeightedRandomBag<const char*>
{
    explicit GrowingBag(int) {}
};
using FastBag = Game::WeightedRandomBagFast<const char*>;
using BagTypes = ::testing::Types<GrowingBag, FastBag>;
TYPED_TEST_SUITE(WeightedBagTest, BagTypes);

TYPED_TEST(WeightedBagTest, ChoosesInProportionToWeight)
{
    auto bag = this->Make();
    bag.Add("light", 1.0f);
    bag.Add("heavy", 3.0f);
    constexpr int draws = 20000;
    int heavy = 0;
    for (int i = 0; i < draws; ++i)
        heavy += std::string(bag.GetRandom()) == "heavy" ? 1 : 0;
    // 3 / (1 + 3) = 0.75. With 20000 draws the standard deviation is about 0.003, so 0.015 leaves
    // some five of them.
    EXPECT_NEAR(heavy / static_cast<double>(draws), 0.75, 0.015);
}

TYPED_TEST(WeightedBagTest, WeightsBelowTheMinimumAreNeverChosen)
{
    auto bag = this->Make();
    bag.Add("tiny", 0.00005f);
    bag.Add("zero", 0.0f);
    bag.Add("negative", -1.0f);
    EXPECT_EQ(bag.GetRandom(), nullptr); // nothing was added
    bag.Add("minimum", 0.0001f);
    // The limit itself is accepted, and as the only item it is sure to be drawn.
    EXPECT_STREQ(bag.GetRandom(), "minimum");
    bag.Add("normal", 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const std::string drawn = bag.GetRandom();
        EXPECT_TRUE(drawn == "minimum" || drawn == "normal") << drawn;
    }
}

TYPED_TEST(WeightedBagTest, EmptyOrClearedBagAnswersTheDefaultAndStillDraws)
{
    auto bag = this->Make();
    // Peeks at the next number on a copy, so the shared generator does not advance. If GetRandom
    // skipped its draw on an empty bag, the shared generator would return this same number.
    const uint32_t before = Engine::RandomGenerator(Engine::Random::Generator()).NextUInt();
    EXPECT_EQ(bag.GetRandom(), nullptr);
    EXPECT_NE(Engine::Random::Generator().NextUInt(), before); // one draw was used up
    bag.Add("a", 1.0f);
    bag.Clear();
    EXPECT_EQ(bag.GetRandom(), nullptr);
}

TEST(WeightedRandomBagFastTest, AddingBeyondCapacityIsAnError)
{
    Game::WeightedRandomBagFast<int> bag(2);
    bag.Add(1, 1.0f);
    bag.Add(2, 1.0f);
    EXPECT_THROW(bag.Add(3, 1.0f), std::out_of_range);
    bag.Add(4, 0.0f); // ignored weights never reach the capacity check
    bag.Clear();
    // Clearing gives the capacity of 2 back, so there is room again.
    EXPECT_NO_THROW(bag.Add(5, 1.0f));
    EXPECT_EQ(bag.GetRandom(), 5);
}

TEST(WeightedRandomBagTest, EnumerationBagDefaultsToTheFirstValue)
{
    enum class Pick
    {
        None,
        Some
    };
    Game::WeightedRandomBag<Pick> bag;
    // An empty bag returns a value-initialized element, which for an enumeration is the value 0,
    // here None.
    EXPECT_EQ(bag.GetRandom(), Pick::None);
}

} // namespace
