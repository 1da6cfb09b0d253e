// The result panel's numbers: the match's time and each side's ships launched and sunk.
#include "Game/Match/MatchStatistics.h"

#include "Game/Match/GameWinConditions.h"
#include "Game/Match/Health.h"
#include "Game/Match/ShipDock.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

// Builds a match without a bot, so the ships launched are just those a test launches itself.
class MatchStatisticsTest : public MatchTest
{
protected:
    void SetUp() override
    {
        BuildMatch();
        RunFrames(1);
    }
    const Game::MatchStatistics& Stats() { return *m_match.statistics; }
};

TEST_F(MatchStatisticsTest, CountsSailingShipsAndTheirLossesButNotTheDocks)
{
    const Game::MatchStatistics::Side none = Stats().Of(Game::PlayerId::LocalPlayer);
    EXPECT_EQ(0, none.launched) << "the docked ships do not count";
    Game::Ship* mine = Launch(Def(SKIFF), {-4.0f, 0.0f, -8.0f}, Game::PlayerId::LocalPlayer);
    Launch(Def(FRIGATE), {4.0f, 0.0f, -8.0f}, Game::PlayerId::LocalPlayer);
    Game::Ship* theirs = Launch(Def(SKIFF), {0.0f, 0.0f, 8.0f}, Game::PlayerId::Bot);
    RunFrames(2);
    mine->GetHealth()->Kill(nullptr);
    theirs->GetHealth()->Kill(mine);
    RunFrames(2);
    // One launched and sunk in the same frame still counts as both.
    Game::Ship* brief = Launch(Def(SKIFF), {0.0f, 0.0f, 6.0f}, Game::PlayerId::Bot);
    brief->GetHealth()->Kill(nullptr);
    RunFrames(1);

    // The four ships above already give the expected numbers. Ending the match sinks the bot's
    // docked ships as well, and if those counted, its sunk figure would rise above 2.
    m_match.winConditions->OnGameFinished(true); // the bot's docked ships sink now
    RunFrames(5);
    const struct
    {
        int32_t side;
        int launched;
        int sunk;
    } expected[] = {{Game::PlayerId::LocalPlayer, 2, 1}, {Game::PlayerId::Bot, 2, 2}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(e.launched, Stats().Of(e.side).launched) << e.side;
        EXPECT_EQ(e.sunk, Stats().Of(e.side).sunk) << e.side;
    }
    // The launches of both sides must not spill over into the neutral side.
    EXPECT_EQ(0, Stats().Of(Game::PlayerId::Neutral).launched);
}

TEST_F(MatchStatisticsTest, TheClockRunsUntilTheEnd)
{
    const float start = Stats().MatchSeconds();
    RunFrames(100);
    // 100 frames of 0.02 s make 2 s; the difference from `start` is compared because SetUp has
    // already run a frame.
    EXPECT_NEAR(start + 2.0f, Stats().MatchSeconds(), 1e-3f);
    EXPECT_FALSE(Stats().IsFinished());
    m_match.winConditions->OnGameFinished(false);
    // Read before another frame runs, so that the 100 frames that follow would show a clock still
    // ticking.
    const float atTheEnd = Stats().MatchSeconds();
    RunFrames(100);
    EXPECT_TRUE(Stats().IsFinished());
    EXPECT_FLOAT_EQ(atTheEnd, Stats().MatchSeconds()) << "stopped while the panel shows";
}

} // namespace
} // namespace Testing
