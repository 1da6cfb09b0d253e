/*
 * Removes objects that have sunk to their maximum depth. The table test places still objects
 * around that depth and runs one frame, checking that those with health also report one death. The
 * ship test goes the whole way: lethal damage, fading buoyancy, a steady descent and removal,
 * without a second kill or a changed cause of death.
 */
#include "Game/Match/DestroyUnderWater.h"

#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class DestroyUnderWaterTest : public Testing::SeaTest
{
};

struct DepthCase
{
    const char* name;
    float height;
    bool health;
    bool expectDestroyed;
};

class DepthTest : public DestroyUnderWaterTest, public ::testing::WithParamInterface<DepthCase>
{
};

TEST_P(DepthTest, RemovesBodiesAtTheirMaximumDepth)
{
    const DepthCase& c = GetParam();
    Engine::GameObject& object = World().CreateObject("Sunk");
    object.GetTransform().SetPosition({0, c.height, 0});
    Game::Health* health = c.health ? &object.AddComponent<Game::Health>() : nullptr;
    object.AddComponent<Game::DestroyUnderWater>();
    const Engine::Ref<Engine::GameObject> alive(&object);
    int died = 0;
    if (health)
        health->onDied.Add([&] { ++died; });
    RunFrames(1);
    EXPECT_EQ(!alive, c.expectDestroyed);
    if (health)
    {
        EXPECT_EQ(died, c.expectDestroyed ? 1 : 0);
    }
}

// The limit itself counts: -9.9 stays and -10.0 goes. These objects have no rigidbody, so they
// remain exactly at the given height during the frame.
INSTANTIATE_TEST_SUITE_P(Depths, DepthTest,
                         ::testing::Values(DepthCase{"AboveTheDepth", -9.9f, true, false},
                                           DepthCase{"AtTheDepth", -10.0f, true, true},
                                           DepthCase{"BelowWithoutHealth", -12.0f, false, true},
                                           DepthCase{"AtTheSurface", 0.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestroyUnderWaterTest, ADrowningShipSinksAndIsRemovedAtItsMaximumDepth)
{
    Game::Ship& ship = SpawnShip({0, 0, 0});
    // Lets the ship settle first. The damage then falls at about 2 s and buoyancy is gone at about
    // 4 s, so the 4.5 s used below leaves half a second of margin.
    RunSeconds(2.0);
    Engine::Rigidbody* body = ship.SelfBody();
    ship.GetHealth()->DealDamage(1000.0f, nullptr);
    ASSERT_EQ(kills.size(), 1u);
    const Engine::Ref<Engine::GameObject> alive(&ship.GetGameObject());
    float lowest = 0.0f;
    float previous = body->Position().y;
    bool sankSteadily = true;
    bool manuallyKilled = false;
    const bool removed = RunUntil(
        [&]
        {
            // This has to come before any other access, since body and ship dangle once the object
            // is gone.
            if (!alive)
                return true;
            const float y = body->Position().y;
            lowest = std::min(lowest, y);
            // After the buoyancy has faded (2 s) the ship only goes down.
            if (World().GetTime().time > 4.5 && y > previous + 1e-4f)
                sankSteadily = false;
            previous = y;
            // Copied on every pass because the health component disappears with the ship; the last
            // value seen is judged after the loop.
            manuallyKilled = ship.GetHealth()->WasManuallyKilled();
            return false;
        },
        20.0);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(sankSteadily);
    // Together with the next line this puts the last height seen within half a unit of the depth
    // of 10.
    EXPECT_LE(lowest, -9.5f);
    EXPECT_GT(lowest, -10.5f);
    EXPECT_FALSE(manuallyKilled); // it died of damage; sinking does not rewrite that
    EXPECT_EQ(kills.size(), 1u);
}

} // namespace
