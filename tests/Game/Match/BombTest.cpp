/*
 * Checks how a ship takes the bomb in tow, how the bomb is let go, and how the watchdog brings a
 * lost bomb back. Towing swaps the bomb's own floating and gravity for a joint to the ship with a
 * different mass and drag, and releasing must undo all of it. Some tests let a ship sail into the
 * bomb, while others call TryToAttach directly so that one refusal reason can be tested without a
 * real collision. Frames last 0.02 s, which turns frame counts into game time.
 */
#include "Game/Match/Bomb.h"

#include "Engine/Physics/FixedJoint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/CustomGravity.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/Health.h"
#include "Game/Match/KeepTheBombVisible.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

// Builds a fresh match for each test and keeps a plain pointer to its bomb, which is valid as long
// as the match is.
class BombTest : public MatchTest
{
protected:
    void SetUp() override
    {
        BuildMatch();
        m_bomb = m_match.bomb.Get();
    }
    // A ship sailing onto the bomb from the player's side.
    Game::Ship* Approach(int32_t side = Game::PlayerId::LocalPlayer, float x = 0.0f)
    {
        // The bot's ships come from +z and the player's from -z, so each starts 1.6 away and heads
        // for the bomb in the middle.
        const float z = side == Game::PlayerId::Bot ? 1.6f : -1.6f;
        return Launch(Def(SKIFF), {x, 0.0f, z}, side);
    }
    void RunUntilTowed(int maxFrames = 300)
    {
        // Gives up quietly after the limit, 300 frames or 6 s by default, so callers have to
        // assert the towing themselves.
        for (int i = 0; i < maxFrames && !m_bomb->IsAttached(); ++i)
            RunFrames(1);
    }
    Game::Bomb* m_bomb = nullptr;
};

TEST_F(BombTest, ASailingShipTakesTheBombInTowAndShowsItsSide)
{
    EXPECT_EQ(Game::PlayerId::Neutral, m_bomb->ShownSide());
    Game::Ship* ship = Approach();
    RunUntilTowed();
    ASSERT_TRUE(m_bomb->IsAttached());
    EXPECT_EQ(ship, m_bomb->TowingShip());
    EXPECT_NE(nullptr, m_bomb->GetComponent<Engine::FixedJoint>());
    // Floating is switched off while the joint holds the bomb, so the two do not both steer its
    // height.
    EXPECT_FALSE(m_bomb->GetComponent<Game::FloatingObject>()->IsEnabled());
    const Engine::Rigidbody* body = m_bomb->GetComponent<Engine::Rigidbody>();
    EXPECT_FLOAT_EQ(m_bomb->massInTow, body->Mass()) << "light on the tower's bow";
    EXPECT_FLOAT_EQ(m_bomb->dragInTow, body->Drag());
    // The shown side follows the towing state on the next frame, not at the moment of attaching.
    RunFrames(1);
    EXPECT_EQ(Game::PlayerId::LocalPlayer, m_bomb->ShownSide());

    const float start = m_bomb->GetTransform().Position().z;
    // A hundred frames are 2 s, and the ship sails towards +z, so the bomb's z has to grow.
    RunFrames(100);
    EXPECT_GT(m_bomb->GetTransform().Position().z, start + 0.5f) << "the bomb travels with its ship";
}

// Met off its centre line, the bomb is moved onto it, so that its drag in tow does not turn
// the ship; its own gravity rests while it is towed and comes back when it is let go.
TEST_F(BombTest, AnOffCentreBombIsTowedOnTheCentreLineWithoutWeighingOnTheBow)
{
    // The rest of the test holds only for this tuning, so a changed default stops it here with a
    // clear reason.
    ASSERT_TRUE(m_bomb->towOnCentreLine);
    ASSERT_FALSE(m_bomb->weighsInTow);
    // The ship passes at x = -0.3, so the bomb starts 0.3 off its centre line, far outside the
    // 0.02 allowed below.
    Game::Ship* ship = Approach(Game::PlayerId::LocalPlayer, -0.3f);
    RunUntilTowed();
    ASSERT_TRUE(m_bomb->IsAttached());
    RunFrames(5);
    // Measured in the ship's own space, where x is the distance from the centre line and z points
    // to the bow, so the ship's heading does not matter.
    const Engine::Vector3 local =
        ship->GetTransform().InverseTransformPoint(m_bomb->GetTransform().Position());
    EXPECT_NEAR(0.0f, local.x, 0.02f) << "on the centre line";
    EXPECT_GT(local.z, 0.0f) << "still at the bow";
    EXPECT_FALSE(m_bomb->GetComponent<Game::CustomGravity>()->IsEnabled());
    ship->GetHealth()->Kill(nullptr);
    RunFrames(1);
    EXPECT_FALSE(m_bomb->IsAttached());
    EXPECT_TRUE(m_bomb->GetComponent<Game::CustomGravity>()->IsEnabled()) << "it floats and falls again";
}

TEST_F(BombTest, ASecondShipDoesNotTakeOverAndAKilledTowerReleasesTheBomb)
{
    // Read before any towing, since the mass in tow replaces it, and compared again after the
    // release.
    const float freeMass = m_bomb->GetComponent<Engine::Rigidbody>()->Mass();
    Game::Ship* first = Approach();
    RunUntilTowed();
    ASSERT_EQ(first, m_bomb->TowingShip());
    Game::Ship* second = Approach(Game::PlayerId::Bot);
    // 60 frames are 1.2 s, time for the second ship to come in from the other side.
    RunFrames(60);
    EXPECT_EQ(first, m_bomb->TowingShip());

    first->GetHealth()->Kill(nullptr);
    RunFrames(1);
    EXPECT_FALSE(m_bomb->IsAttached());
    EXPECT_EQ(Game::PlayerId::Neutral, m_bomb->ShownSide());
    EXPECT_EQ(nullptr, m_bomb->GetComponent<Engine::FixedJoint>());
    EXPECT_TRUE(m_bomb->GetComponent<Game::FloatingObject>()->IsEnabled());
    EXPECT_FLOAT_EQ(freeMass, m_bomb->GetComponent<Engine::Rigidbody>()->Mass()) << "its own mass again";
    (void)second;
}

// Destroyed outright, not killed: the bomb lets go on the next frame and never reaches
// for the ship that is gone.
TEST_F(BombTest, ATowerDestroyedOutrightReleasesTheBombTheNextFrame)
{
    Game::Ship* ship = Approach();
    RunUntilTowed();
    ASSERT_EQ(ship, m_bomb->TowingShip());
    // The object is gone at once, with no Kill before it, so the bomb has to notice the missing
    // ship by itself.
    Engine::DestroyImmediate(ship->GetGameObject());
    RunFrames(1);
    EXPECT_FALSE(m_bomb->IsAttached());
    EXPECT_EQ(nullptr, m_bomb->TowingShip());
    EXPECT_EQ(Game::PlayerId::Neutral, m_bomb->ShownSide());
    EXPECT_EQ(nullptr, m_bomb->GetComponent<Engine::FixedJoint>());
    EXPECT_TRUE(m_bomb->GetComponent<Game::FloatingObject>()->IsEnabled());
    // A few more frames show that the released state lasts.
    RunFrames(5);
    EXPECT_FALSE(m_bomb->IsAttached());
}

// The watchdog brings back a lost free bomb, never one in tow (its ship takes it along).
TEST_F(BombTest, TheWatchdogLeavesATowedBombAlone)
{
    Game::Ship* ship = Approach();
    RunUntilTowed();
    ASSERT_EQ(ship, m_bomb->TowingShip());
    Game::KeepTheBombVisible& watchdog = *m_match.keepTheBombVisible;
    // The towed case must come first, because Detach ends the towing for the rest of the test.
    for (const bool towed : {true, false})
    {
        SCOPED_TRACE(towed ? "towed" : "free");
        if (!towed)
            m_bomb->Detach();
        // Sets the timer 1 s over the limit, so only the towing can keep the watchdog from acting.
        m_bomb->SetUnderWaterTimer(watchdog.maxUnderWaterTime + 1.0f);
        const Engine::Vector3 before = m_bomb->GetTransform().Position();
        // Called directly, so the watchdog decides on the timer just set before a frame can change
        // it.
        watchdog.LateUpdate();
        RunFrames(1); // a moved body lands at the next step
        // Holds the distance left to the reset position, not the way travelled: near 0 means the
        // bomb was brought back.
        const float moved =
            glm::length(m_bomb->GetTransform().Position() - Game::KeepTheBombVisible::RESET_POSITION);
        if (towed)
        {
            EXPECT_TRUE(m_bomb->IsAttached());
            // Shows that the towed bomb was well away from the middle to begin with; otherwise the
            // next check would prove nothing.
            EXPECT_GT(glm::length(before - Game::KeepTheBombVisible::RESET_POSITION), 0.5f);
            EXPECT_GT(moved, 0.5f) << "still with its ship";
        }
        else
            EXPECT_LT(moved, 0.1f) << "back in the middle";
    }
}

TEST_F(BombTest, PassiveFallingAndDeadShipsCannotTowIt)
{
    struct Case
    {
        const char* name;
        bool passive;
        bool aboveWater;
        bool dead;
    };
    // Each row sets just one of the three reasons, so a refusal can be put down to that one.
    const Case cases[] = {
        {"passive", true, false, false}, {"falling", false, true, false}, {"dead", false, false, true}};
    for (const Case& c : cases)
    {
        // Launched 4 units to the side, so that the direct call below and not a collision makes
        // the attempt.
        Game::Ship* ship = Launch(Def(SKIFF), {4.0f, 0.0f, 0.0f}, Game::PlayerId::LocalPlayer, c.passive);
        ship->GetComponent<Game::FloatingObject>()->SetAboveWater(c.aboveWater);
        if (c.dead)
            ship->GetHealth()->Kill(nullptr);
        m_bomb->TryToAttach(ship->SelfBody());
        EXPECT_FALSE(m_bomb->IsAttached()) << c.name;
        // Destroy takes effect later, so a frame runs before the next case launches its ship.
        Engine::Destroy(ship->GetGameObject());
        RunFrames(1);
    }
}

TEST_F(BombTest, AnUnderWaterBombIsPushedOutFromUnderTheShipInsteadOfTowed)
{
    Game::Ship* ship = Launch(Def(SKIFF), {0.5f, 0.0f, 0.0f}, Game::PlayerId::LocalPlayer);
    // The ship is made able to tow, so that the bomb being under water is the only reason left to
    // refuse.
    ship->GetComponent<Game::FloatingObject>()->SetAboveWater(false);
    auto* body = m_bomb->GetComponent<Engine::Rigidbody>();
    body->MovePosition({0.0f, -1.0f, 0.0f});
    body->SetVelocity(Engine::Vector3(0.0f));
    ASSERT_TRUE(m_bomb->UnderWater());
    m_bomb->TryToAttach(ship->SelfBody());
    EXPECT_FALSE(m_bomb->IsAttached());
    RunFrames(1);
    // The ship is at x = 0.5 and the bomb at x = 0, so away from the ship is the negative
    // direction.
    EXPECT_LT(body->Velocity().x, -1e-3f) << "pushed away from the ship, along -x";
}

TEST_F(BombTest, TheWatchdogReturnsALostFreeBombToTheMiddle)
{
    auto* body = m_bomb->GetComponent<Engine::Rigidbody>();
    // A kinematic body is not moved by forces, so buoyancy cannot bring the bomb up and the timer
    // keeps running.
    body->SetKinematic(true); // held under water
    body->MovePosition({2.0f, -2.0f, 3.0f});
    int frames = 0;
    // The bomb starts at x = 2 and the reset puts it at 0, so falling below 1 marks the reset. The
    // cap of 400 frames is 8 s, twice the limit.
    while (m_bomb->GetTransform().Position().x > 1.0f && frames < 400)
    {
        RunFrames(1);
        ++frames;
    }
    // Moved in the first frame in which it had been under water for more than 4 s.
    EXPECT_GT(frames * 0.02f, m_match.keepTheBombVisible->maxUnderWaterTime);
    // With the limit at 4 s, a reset after 201 frames is 4.02 s and passes, while one after 210
    // frames is 4.2 s and fails.
    EXPECT_LT(frames * 0.02f, m_match.keepTheBombVisible->maxUnderWaterTime + 0.1f);
    EXPECT_NEAR(0.0f, m_bomb->GetTransform().Position().x, 1e-3f);
    EXPECT_NEAR(-1.0f, m_bomb->GetTransform().Position().y, 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, m_bomb->UnderWaterTimer());

    // At y = 0 and one unit past the horizontal limit, and with the timer just back at 0, only the
    // distance rule can trigger this reset, within one frame.
    body->MovePosition({m_match.keepTheBombVisible->maxHorizontalDistance + 1.0f, 0.0f, 0.0f});
    RunFrames(1);
    EXPECT_NEAR(0.0f, m_bomb->GetTransform().Position().x, 1e-3f) << "too far sideways";
}

} // namespace
} // namespace Testing
