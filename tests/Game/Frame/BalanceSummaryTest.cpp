// The balance figures of a run of matches: Wilson intervals against values worked out by
// hand, interpolated quartiles, and the summary tail built from match reports.
#include "Game/Frame/BalanceSummary.h"

#include "Game/Frame/HeadlessMatches.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

TEST(BalanceSummaryTest, WinRatesCarryTheirWilsonInterval)
{
    const struct
    {
        int wins, matches;
        double rate, low, high;
    } cases[] = {
        {0, 0, 0.0, 0.0, 0.0},           // nothing played says nothing
        {5, 10, 0.5, 0.2366, 0.7634},    // symmetric about a half
        {0, 10, 0.0, 0.0, 0.2775},       // never won: still some chance of winning
        {10, 10, 1.0, 0.7225, 1.0},      // always won
        {1, 4, 0.25, 0.0456, 0.6994},    // few matches: wide and lopsided
        {900, 1000, 0.9, 0.8798, 0.9171} // many matches: narrow
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wins << " of " << c.matches);
        const Game::WinRate rate = Game::WinRateOf(c.wins, c.matches);
        EXPECT_NEAR(rate.rate, c.rate, 1e-9);
        EXPECT_NEAR(rate.low, c.low, 5e-4);
        EXPECT_NEAR(rate.high, c.high, 5e-4);
    }
}

TEST(BalanceSummaryTest, QuartilesInterpolateBetweenSortedLengths)
{
    const struct
    {
        std::vector<double> lengths;
        double lower, median, upper;
    } cases[] = {
        {{}, 0.0, 0.0, 0.0},
        {{42.0}, 42.0, 42.0, 42.0},
        {{1.0, 2.0, 3.0, 4.0}, 1.75, 2.5, 3.25},
        {{4.0, 1.0, 3.0, 2.0}, 1.75, 2.5, 3.25}, // the order played does not matter
        {{10.0, 20.0, 30.0, 40.0, 50.0}, 20.0, 30.0, 40.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lengths.size());
        const Game::LengthQuartiles q = Game::QuartilesOf(c.lengths);
        EXPECT_DOUBLE_EQ(q.lower, c.lower);
        EXPECT_DOUBLE_EQ(q.median, c.median);
        EXPECT_DOUBLE_EQ(q.upper, c.upper);
    }
}

TEST(BalanceSummaryTest, TheTailCountsEachSideAndTheLengths)
{
    std::vector<Game::MatchReport> reports(4);
    reports[0] = {1, 10.0, 0, 0, {}};
    reports[1] = {2, 20.0, 0, 0, {}};
    reports[2] = {1, 30.0, 0, 0, {}};
    reports[3] = {0, 40.0, 0, 0, {}}; // time ran out: nobody's win
    EXPECT_EQ(Game::FormatBalance(reports),
              "player-wins=0.500 [0.150,0.850] bot-wins=0.250 [0.046,0.699] length=17.5/25.0/32.5");
}

TEST(BalanceSummaryTest, EachMatchOfARunHasItsOwnSeed)
{
    std::set<uint64_t> seeds;
    for (int number = 1; number <= 1000; ++number)
        seeds.insert(Game::HeadlessMatches::MatchSeed(7, number));
    EXPECT_EQ(seeds.size(), 1000u);
    EXPECT_EQ(Game::HeadlessMatches::MatchSeed(7, 3), Game::HeadlessMatches::MatchSeed(7, 3));
    EXPECT_NE(Game::HeadlessMatches::MatchSeed(7, 3), Game::HeadlessMatches::MatchSeed(8, 3));
}

} // namespace
