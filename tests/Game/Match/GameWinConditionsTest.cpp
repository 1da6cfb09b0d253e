/*
 * Ends a match when the bomb crosses a finish line: the side whose line was crossed loses, one
 * result is posted and the panel shows the matching visuals. The fixture builds a full match,
 * records posted results and holds the bomb still, so PlaceBomb alone decides where it is. One
 * test asks the line check directly; the others run frames and follow the result from the posted
 * event to the panel.
 */
#include "Game/Match/GameWinConditions.h"

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Content/MatchTemplates.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/GameResult.h"
#include "Game/Match/ResultScreenPanel.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

class GameWinConditionsTest : public MatchTest
{
protected:
    void SetUp() override
    {
        BuildMatch();
        m_subscriptions.Subscribe<Game::OnGameFinished>(*m_bus, [this](const Game::OnGameFinished& r)
                                                        { m_posted.push_back(r); });
        // Held still so that the line test sees exactly the placed position.
        m_match.bomb->GetComponent<Engine::Rigidbody>()->SetKinematic(true);
    }

    void PlaceBomb(float z)
    {
        m_match.bomb->GetComponent<Engine::Rigidbody>()->MovePosition({0.0f, 0.0f, z});
        // The table test asks about the lines without running a frame in between, so the transform
        // is written directly and not left to the next physics step.
        m_match.bomb->GetTransform().SetPosition({0.0f, 0.0f, z});
    }

    Game::Subscriptions m_subscriptions;
    // Collects every result posted, so its size shows a repeated ending as well as a missing one.
    std::vector<Game::OnGameFinished> m_posted;
};

TEST_F(GameWinConditionsTest, TheSideWhoseLineTheBombCrossedLoses)
{
    struct Case
    {
        const char* name;
        float z;
        bool ends;
        bool localPlayerWon;
    };
    const float line = Game::MatchScenes::GameplayLayout().finishLineZ;
    // Touching a line is not enough: at exactly line the match goes on, and 0.01 further it ends.
    // Past the positive end the local player wins, past the negative end the local player loses.
    const Case cases[] = {
        {"middle", 0.0f, false, false},
        {"exactly on the enemy line", line, false, false},
        {"exactly on the player line", -line, false, false},
        {"beyond the enemy line", line + 0.01f, true, true},
        {"beyond the player line", -line - 0.01f, true, false},
    };
    for (const Case& c : cases)
    {
        const Engine::Transform& enemyLine = *m_match.winConditions->enemyFinishLine;
        const Engine::Transform& playerLine = *m_match.winConditions->playerFinishLine;
        PlaceBomb(c.z);
        // The first argument is the line being tested and the second the opposite one, so swapping
        // them asks about the other end. At -line - 0.01 this call must be false and the next one
        // true.
        const bool pastEnemy = Game::GameWinConditions::IsBombPastTheLine(enemyLine, playerLine);
        const bool pastPlayer = Game::GameWinConditions::IsBombPastTheLine(playerLine, enemyLine);
        EXPECT_EQ(c.ends, pastEnemy || pastPlayer) << c.name;
        EXPECT_EQ(c.ends && c.localPlayerWon, pastEnemy) << c.name;
    }
}

TEST_F(GameWinConditionsTest, AVictoryIsPostedOnceAndShownWithOnlyTheVictoryVisuals)
{
    // With the bomb away from both lines, running frames must neither post a result nor open the
    // panel.
    RunFrames(2);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_FALSE(m_match.resultPanel->visuals->IsActiveSelf());

    PlaceBomb(Game::MatchScenes::GameplayLayout().finishLineZ + 1.0f);
    RunFrames(1);
    ASSERT_EQ(1u, m_posted.size());
    EXPECT_TRUE(m_posted[0].localPlayerWon);
    EXPECT_EQ(Game::PlayerId::LocalPlayer, m_posted[0].winnerPlayerId);
    EXPECT_TRUE(Game::IsMatchOver());
    EXPECT_TRUE(m_match.resultPanel->visuals->IsActiveSelf());
    EXPECT_TRUE(m_match.victoryVisuals->IsActiveSelf());
    EXPECT_FALSE(m_match.defeatVisuals->IsActiveSelf());

    RunFrames(5);
    EXPECT_FALSE(m_match.bomb) << "the bomb explodes at the end";
}

// Once the match is over nothing more is posted, whatever crosses a line afterwards.
TEST_F(GameWinConditionsTest, ASecondBombPastALineAfterTheEndPostsNothingMore)
{
    PlaceBomb(Game::MatchScenes::GameplayLayout().finishLineZ + 1.0f);
    RunFrames(1);
    ASSERT_EQ(1u, m_posted.size());
    const float line = Game::MatchScenes::GameplayLayout().finishLineZ;
    // Both ends are tried: the first would repeat the victory, the second would be a defeat that
    // contradicts the result already posted.
    for (const float z : {line + 2.0f, -line - 2.0f})
    {
        Engine::GameObject& second = Engine::Instantiate(Engine::Templates::Load(Game::MatchTemplates::BOMB),
                                                         {0.0f, 0.0f, z}, Engine::IdentityRotation);
        second.GetComponent<Engine::Rigidbody>()->SetKinematic(true);
        // Guards the test itself: if no bomb were past a line, posting nothing would prove
        // nothing.
        ASSERT_TRUE(Game::GameWinConditions::IsBombPastTheLine(
            z > 0.0f ? *m_match.winConditions->enemyFinishLine : *m_match.winConditions->playerFinishLine,
            z > 0.0f ? *m_match.winConditions->playerFinishLine : *m_match.winConditions->enemyFinishLine))
            << "the second bomb is past a line";
        // Called by hand as well as through the frame below, so the check does not depend on the
        // frame loop still updating this component after the end.
        m_match.winConditions->LateUpdate();
        RunFrames(1);
        EXPECT_EQ(1u, m_posted.size()) << z;
        EXPECT_TRUE(m_posted[0].localPlayerWon);
        // The panel counts how often it was shown, which would reveal a second showing even if the
        // visuals looked the same.
        EXPECT_EQ(1, m_match.resultPanel->ShownCount());
    }
}

TEST_F(GameWinConditionsTest, ADefeatShowsOnlyTheDefeatVisuals)
{
    // The mirror of the victory case: past the negative end the winner is the Bot, and the two
    // sets of visuals swap.
    PlaceBomb(-Game::MatchScenes::GameplayLayout().finishLineZ - 1.0f);
    RunFrames(1);
    ASSERT_EQ(1u, m_posted.size());
    EXPECT_FALSE(m_posted[0].localPlayerWon);
    EXPECT_EQ(Game::PlayerId::Bot, m_posted[0].winnerPlayerId);
    EXPECT_FALSE(m_match.victoryVisuals->IsActiveSelf());
    EXPECT_TRUE(m_match.defeatVisuals->IsActiveSelf());
}

TEST(GameResultTest, OnlyAVictoryIsAWin)
{
    EXPECT_TRUE((Game::GameResult{Game::GameResultType::Victory}).hasWon());
    // A default result is a draw, and a draw does not count as a win.
    EXPECT_FALSE((Game::GameResult{}).hasWon());
    EXPECT_EQ(Game::GameResultType::Draw, Game::GameResult{}.type);
    EXPECT_FALSE((Game::GameResult{Game::GameResultType::Defeat}).hasWon());
}

} // namespace
} // namespace Testing
