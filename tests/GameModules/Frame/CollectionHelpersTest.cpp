// The list, sequence and enumeration helpers.
#include "Engine/Core/Random.h"
#include "GameModules/Frame/EnumExtensions.h"
#include "GameModules/Frame/EnumerableExtensions.h"
#include "GameModules/Frame/ListExtensions.h"
#include "GameModules/Frame/MinMaxValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

// GoogleTest builds a new fixture for each test, so the generator restarts from the same seed
// every time. The tests that count random draws therefore don't depend on which tests ran before
// them.
class CollectionHelpersTest : public ::testing::Test
{
protected:
    CollectionHelpersTest() { Engine::Random::Seed(7); }
};

TEST_F(CollectionHelpersTest, TakeAndCutRandomOnEmptyListsAnswerNull)
{
    std::vector<const char*> empty;
    EXPECT_EQ(Game::TakeRandom(empty), nullptr);
    EXPECT_EQ(Game::CutRandom(empty), nullptr);
    EXPECT_TRUE(empty.empty());
    // Index 0 is also the answer for an empty list, where it points at nothing, so a caller has to
    // check for emptiness before using it.
    EXPECT_EQ(Game::GetRandomIndex(empty), 0);
}

TEST_F(CollectionHelpersTest, CutRandomRemovesWhatItAnswers)
{
    std::vector<int> list{1, 2, 3, 4, 5};
    std::vector<int> cut;
    while (!list.empty())
    {
        const size_t before = list.size();
        cut.push_back(Game::CutRandom(list));
        EXPECT_EQ(list.size(), before - 1);
        // The values are distinct, so finding none equal to the answer proves that the removed
        // element is the one that was handed out.
        EXPECT_EQ(std::count(list.begin(), list.end(), cut.back()), 0);
    }
    std::sort(cut.begin(), cut.end());
    EXPECT_EQ(cut, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CollectionHelpersTest, RandomIndexCoversTheWholeList)
{
    const std::vector<int> list{10, 20, 30};
    std::map<int, int> seen;
    for (int i = 0; i < 600; ++i)
        ++seen[Game::TakeRandom(list)];
    ASSERT_EQ(seen.size(), 3u);
    // With three equally likely values, 600 draws give about 200 each. The bound of 120 leaves
    // room for chance but catches a value that is clearly neglected.
    for (const auto& [value, count] : seen)
        EXPECT_GT(count, 120) << value;
}

struct Unit
{
    std::string name;
    int health;
};

TEST_F(CollectionHelpersTest, MaxByAndMinByPreferTheEarliestOnTies)
{
    const std::vector<const Unit*> none;
    // Two units share the highest health and two the lowest, so the results show which one wins a
    // tie: b before c, and d before e.
    const Unit a{"a", 5}, b{"b", 9}, c{"c", 9}, d{"d", 1}, e{"e", 1};
    const std::vector<const Unit*> units{&a, &b, &c, &d, &e};
    auto health = [](const Unit* u) { return u->health; };
    EXPECT_EQ(Game::MaxBy(units, health), &b);
    EXPECT_EQ(Game::MinBy(units, health), &d);
    EXPECT_EQ(Game::MaxBy(none, health), nullptr);
    EXPECT_EQ(Game::MinBy(none, health), nullptr);
}

// Reads the range to its end. That matters for ShuffleModifying, which rearranges the list while
// it is being read.
std::vector<int> ReadAll(auto&& range)
{
    std::vector<int> out;
    for (int v : range)
        out.push_back(v);
    return out;
}

TEST_F(CollectionHelpersTest, ShuffleOfNoneAndOneElement)
{
    std::vector<int> empty;
    std::vector<int> one{42};
    EXPECT_TRUE(ReadAll(Game::ShuffleModifying(empty)).empty());
    EXPECT_TRUE(ReadAll(Game::Shuffle(empty)).empty());
    EXPECT_EQ(ReadAll(Game::ShuffleModifying(one)), (std::vector<int>{42}));
    EXPECT_EQ(ReadAll(Game::Shuffle(one)), (std::vector<int>{42}));
}

TEST_F(CollectionHelpersTest, ShuffleModifyingLeavesTheListInReversedYieldOrder)
{
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<int> yielded = ReadAll(Game::ShuffleModifying(list));
    std::vector<int> sorted = yielded;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // An element that was handed out is swapped to the end of the part not yet drawn, so the list
    // fills from the back. Yielding 3, 1, 2 would leave the list as 2, 1, 3.
    EXPECT_EQ(list, std::vector<int>(yielded.rbegin(), yielded.rend()));
}

TEST_F(CollectionHelpersTest, ShuffleLeavesTheSourceAloneAndDrawsEveryOrder)
{
    const std::vector<int> source{1, 2, 3};
    std::map<std::vector<int>, int> orders;
    for (int i = 0; i < 1200; ++i)
        ++orders[ReadAll(Game::Shuffle(source))];
    EXPECT_EQ(source, (std::vector<int>{1, 2, 3}));
    // Three elements have 3! = 6 orders, so 1200 shuffles should give about 200 of each; the check
    // below allows 140 to 260.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders)
        EXPECT_NEAR(count, 200, 60);
}

TEST_F(CollectionHelpersTest, ShuffleStoppedEarlyLeavesTheLastSwapUndone)
{
    std::vector<int> list{1, 2, 3, 4};
    auto it = Game::ShuffleModifying(list).begin();
    const int first = *it;
    // Nothing has moved yet: the swap happens when the next element is asked for.
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4}));
    // Advancing carries out the pending swap, which puts the first yielded element at the back. A
    // caller that stops before this step leaves that swap undone.
    ++it;
    EXPECT_EQ(list.back(), first);
}

TEST_F(CollectionHelpersTest, NullSourcesNameTheParameter)
{
    const std::vector<int>* missing = nullptr;
    std::vector<int>* missingList = nullptr;
    // The exception has to come from the call itself, since nothing here iterates over the result.
    EXPECT_THROW((void)Game::Shuffle(missing), std::invalid_argument);
    EXPECT_THROW((void)Game::ShuffleModifying(missingList), std::invalid_argument);
}

TEST_F(CollectionHelpersTest, MinMaxValueDrawsInsideItsRange)
{
    const Game::MinMaxValue range{2.0f, 3.0f};
    for (int i = 0; i < 1000; ++i)
    {
        const float v = range.GetRandom();
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 3.0f);
    }
    EXPECT_EQ((Game::MinMaxValue{}.min), 0.0f);
    EXPECT_EQ((Game::MinMaxValue{}.max), 1.0f);
}

// The negative value and the gap between 1 and 5 mean that adding one to a value would not always
// reach the next enumerator.
enum class Gear
{
    Reverse = -1,
    Neutral = 0,
    First = 1,
    Fifth = 5,
};

} // namespace

// A specialization of a template in Game must be declared in a namespace that encloses Game, so
// the unnamed namespace is closed before it and opened again after it.
template <> struct Game::EnumValues<Gear>
{
    // Listed out of order on purpose: cycling follows the values.
    static constexpr std::array values{Gear::First, Gear::Reverse, Gear::Fifth, Gear::Neutral};
};

namespace
{

TEST(EnumExtensionsTest, NextValueFollowsTheValuesAndWraps)
{
    EXPECT_EQ(Game::NextValue(Gear::Reverse), Gear::Neutral);
    EXPECT_EQ(Game::NextValue(Gear::Neutral), Gear::First);
    EXPECT_EQ(Game::NextValue(Gear::First), Gear::Fifth);
    EXPECT_EQ(Game::NextValue(Gear::Fifth), Gear::Reverse);
    // Also requires NextValue to work at compile time, including the sorting of the listed values
    // and the wrap from 5 back to -1.
    static_assert(Game::NextValue(Gear::Fifth) == Gear::Reverse);
}

} // namespace
