/*
 * Removes bodies that leave the play area, either by passing a distance limit or by touching a
 * border trigger while heading out or for too long. The table test places a weightless body,
 * optionally lays a border trigger over it, runs for a set time and checks whether it is gone.
 * Removal means a manual kill for a body with health and plain destruction for one without, while
 * passive bodies are left alone. Two further tests cover a real ship and the contact timers.
 */
#include "Game/Match/DestroyIfTooFar.h"

#include "Game/Match/LevelBorderTrigger.h"
#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

namespace
{

// One placement and its outcome. expectRemoved means dead when health is set, and destroyed when
// it is not.
struct FarCase
{
    const char* name;
    Engine::Vector3 position;
    float yaw; // 0: forward +z, 180: forward -z
    bool passive;
    bool health;
    bool border; // a level border trigger overlaps the body
    double seconds;
    bool expectRemoved;
};

class DestroyIfTooFarTest : public Testing::SeaTest, public ::testing::WithParamInterface<FarCase>
{
protected:
    // A weightless body at rest with the rule, limits 11 across and 18 along.
    Engine::GameObject& Body(const FarCase& c)
    {
        return World().BuildObject(
            [&](Engine::GameObject& root)
            {
                root.SetLayer(Game::GameLayers::Ship);
                root.AddComponent<Engine::Rigidbody>().SetUseGravity(false);
                root.AddComponent<Engine::BoxCollider>(Engine::Vector3(1.0f));
                root.AddComponent<Game::Passive>(c.passive);
                if (c.health)
                    root.AddComponent<Game::Health>();
                root.AddComponent<Game::DestroyIfTooFar>(m_sea.MaxHorizontalDistance(),
                                                         m_sea.MaxVerticalDistance());
            },
            nullptr, c.position, Engine::EulerDegrees(0, c.yaw, 0), "Body");
    }
    void Border(const Engine::Vector3& position)
    {
        Engine::GameObject& border = World().CreateObject("Border");
        border.SetLayer(Game::GameLayers::Border);
        border.GetTransform().SetPosition(position);
        // A trigger reports the overlap without pushing the body out, so contact lasts as long as
        // the test needs.
        border.AddComponent<Engine::BoxCollider>(Engine::Vector3(4.0f, 2.0f, 4.0f)).SetTrigger(true);
        border.AddComponent<Game::LevelBorderTrigger>();
    }
};

TEST_P(DestroyIfTooFarTest, RemovesBodiesThatLeaveTheSeaSideways)
{
    const FarCase& c = GetParam();
    Engine::GameObject& object = Body(c);
    // These references turn empty when their target is destroyed, so they can still be asked
    // afterwards, when object itself may be dangling.
    const Engine::Ref<Engine::GameObject> alive(&object);
    const Engine::Ref<Game::Health> health(object.GetComponent<Game::Health>());
    RunFrames(1); // the contact timer leaves its initial -1 on a frame without contact
    if (c.border)
        Border(c.position);
    RunSeconds(c.seconds);
    const bool removed = c.health ? health->IsDead() : !alive;
    EXPECT_EQ(removed, c.expectRemoved);
    if (c.health && removed)
    {
        EXPECT_TRUE(health->WasManuallyKilled());
    }
}

// The border rows sit at z = 10 or -10, inside both limits, so only the contact can remove them.
// At z = 10 yaw 0 faces +z, outwards, and removal comes within 0.1 s; yaw 180 faces inwards, and
// the body survives 5 s of contact but not 7. At z = -10 the two yaws swap roles.
INSTANTIATE_TEST_SUITE_P(
    Rules, DestroyIfTooFarTest,
    ::testing::Values(
        FarCase{"Inside", {3, 0, 5}, 0, false, true, false, 1.0, false},
        FarCase{"BeyondAcross", {11.5f, 0, 0}, 0, false, true, false, 0.1, true},
        FarCase{"BeyondAlong", {0, 0, -18.5f}, 180, false, true, false, 0.1, true},
        FarCase{"BeyondWithoutHealthIsDestroyed", {-12, 0, 0}, 0, false, false, false, 0.1, true},
        FarCase{"PassiveBeyondStays", {12, 0, 19}, 0, true, true, false, 1.0, false},
        FarCase{"PassiveOnTheBorderStays", {0, 0, 10}, 0, true, true, true, 7.0, false},
        FarCase{"BorderHeadingOut", {0, 0, 10}, 0, false, true, true, 0.1, true},
        FarCase{"BorderHeadingOutOnTheOtherSide", {0, 0, -10}, 180, false, true, true, 0.1, true},
        FarCase{"BorderAlongForFiveSeconds", {0, 0, 10}, 180, false, true, true, 5.0, false},
        FarCase{"BorderAlongForSevenSeconds", {0, 0, 10}, 180, false, true, true, 7.0, true},
        FarCase{"BorderAlongWithoutHealth", {0, 0, -10}, 0, false, false, true, 7.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestroyIfTooFarTest, AShipBeyondTheLimitsDiesWithNoKillerAndSinks)
{
    Game::Ship& ship = SpawnShip({m_sea.MaxHorizontalDistance() + 0.5f, 0, 0});
    RunFrames(2);
    ASSERT_TRUE(ship.GetHealth()->IsDead());
    EXPECT_TRUE(ship.GetHealth()->WasManuallyKilled());
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_TRUE(kills[0].killed.Is(&ship));
    // Nobody caused this death, so the kill is still posted but carries an empty killer.
    EXPECT_FALSE(kills[0].killer);
    EXPECT_TRUE(ship.GetComponent<Game::FloatingObject>()->IsDrowning());
}

TEST_F(DestroyIfTooFarTest, BorderContactTimersFollowTheContact)
{
    // At z = 10 with yaw 180 the body faces inwards; facing outwards it would be killed at once
    // and there would be no contact left to time.
    const FarCase held{"Held", {0, 0, 10}, 180, false, true, true, 0.0, false};
    Engine::GameObject& object = Body(held);
    RunFrames(1);
    Border(held.position);
    RunSeconds(1.0);
    const auto* rule = object.GetComponent<Game::DestroyIfTooFar>();
    EXPECT_LT(rule->TimeSinceLastBorderContact(), 0.1f);
    EXPECT_NEAR(rule->BorderContactDuration(), 1.0f, 0.1f);
    // The border box spans z 8 to 12, so moving to the origin ends the contact. From then on the
    // time since contact grows, and the duration falls back to 0 instead of keeping its 1 s.
    object.GetComponent<Engine::Rigidbody>()->MovePosition({0, 0, 0});
    RunSeconds(0.5);
    EXPECT_GT(rule->TimeSinceLastBorderContact(), 0.4f);
    EXPECT_FLOAT_EQ(rule->BorderContactDuration(), 0.0f);
}

} // namespace
