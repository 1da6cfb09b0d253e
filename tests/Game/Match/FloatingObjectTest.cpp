#include "Game/Match/FloatingObject.h"

#include "Game/Match/MoveForward.h"
#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr float G = Game::CustomGravity::baseGravity;
constexpr float DT = 0.02f;

class FloatingObjectTest : public Testing::SeaTest
{
};

struct BuoyancyCase
{
    const char* name;
    float height;
    float coefficient;          // m_archimedesForceCoefficient
    float expectedAcceleration; // net vertical, gravity included
};

class BuoyancyTest : public FloatingObjectTest, public ::testing::WithParamInterface<BuoyancyCase>
{
};

TEST_P(BuoyancyTest, VariesLinearlyInTheBandAroundTheSurface)
{
    const BuoyancyCase& c = GetParam();
    Engine::GameObject& ball = FloatingBall({0, c.height, 0});
    ball.GetComponent<Game::FloatingObject>()->SetArchimedesForceCoefficient(c.coefficient);
    RunFrames(1);
    ASSERT_EQ(World().GetTime().fixedStepCount, 1);
    const float acceleration = ball.GetComponent<Engine::Rigidbody>()->Velocity().y / DT;
    EXPECT_NEAR(acceleration, c.expectedAcceleration, 0.05f);
}

// Band half-thickness 2 (the default): buoyancy g x (1 - c / 2) against gravity g.
INSTANTIATE_TEST_SUITE_P(Heights, BuoyancyTest,
                         ::testing::Values(BuoyancyCase{"ThreeUnitsAbove", 3.0f, 1.0f, -G},
                                           BuoyancyCase{"AtTheBandsTop", 2.0f, 1.0f, -G},
                                           BuoyancyCase{"OneUnitAbove", 1.0f, 1.0f, -G / 2},
                                           BuoyancyCase{"AtTheSurface", 0.0f, 1.0f, 0.0f},
                                           BuoyancyCase{"OneUnitBelow", -1.0f, 1.0f, G / 2},
                                           BuoyancyCase{"DeepBelow", -5.0f, 1.0f, G},
                                           BuoyancyCase{"BelowWithCoefficient", -1.0f, 1.5f, 0.75f * G},
                                           BuoyancyCase{"AboveIgnoresCoefficient", 1.0f, 3.0f, -G / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WaterLineCase
{
    const char* name;
    bool startAbove;
    float height;
    bool expectedAbove;
};

class AboveWaterTest : public FloatingObjectTest, public ::testing::WithParamInterface<WaterLineCase>
{
};

TEST_P(AboveWaterTest, KeepsItsStateBetweenTheTwoThresholds)
{
    const WaterLineCase& c = GetParam();
    Engine::GameObject& ball = FloatingBall({0, c.height, 0}, true);
    auto* floating = ball.GetComponent<Game::FloatingObject>();
    floating->SetAboveWater(c.startAbove);
    RunFrames(1);
    EXPECT_EQ(floating->AboveWater(), c.expectedAbove);
}

INSTANTIATE_TEST_SUITE_P(Heights, AboveWaterTest,
                         ::testing::Values(WaterLineCase{"AboveStaysAboveAtPointTwo", true, 0.2f, true},
                                           WaterLineCase{"InStaysInAtPointTwo", false, 0.2f, false},
                                           WaterLineCase{"InGoesAboveOverPointFour", false, 0.45f, true},
                                           WaterLineCase{"AboveGoesInUnderOneHundredth", true, 0.005f,
                                                         false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloatingObjectTest, DrowningFadesBuoyancyToNothingInTwoSeconds)
{
    Engine::GameObject& ball = FloatingBall({0, 0, 0}, true);
    auto* floating = ball.GetComponent<Game::FloatingObject>();
    floating->Drown();
    EXPECT_TRUE(floating->IsDrowning());
    RunSeconds(1.0);
    EXPECT_NEAR(floating->DrowningCoefficient(), 0.5f, 0.011f);
    RunSeconds(1.2);
    EXPECT_FLOAT_EQ(floating->DrowningCoefficient(), 0.0f);
}

TEST_F(FloatingObjectTest, DragSwitchesOnlyWhenBothDragsArePositive)
{
    Engine::GameObject& on = FloatingBall({0, 2, 0}, true);
    on.GetComponent<Game::FloatingObject>()->SetDrags(3.0f, 0.5f);
    Engine::GameObject& off = FloatingBall({3, -1, 0}, true);
    off.GetComponent<Game::FloatingObject>()->SetDrags(3.0f, 0.0f);
    off.GetComponent<Engine::Rigidbody>()->SetDrag(0.7f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(on.GetComponent<Engine::Rigidbody>()->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(off.GetComponent<Engine::Rigidbody>()->Drag(), 0.7f);
    on.GetTransform().SetPosition({0, -1, 0});
    RunFrames(1);
    EXPECT_FLOAT_EQ(on.GetComponent<Engine::Rigidbody>()->Drag(), 3.0f);
}

// The whole road of a launched ship: it falls with its falling gravity, dives, settles at the
// surface, and sails only once it is in the water.
TEST_F(FloatingObjectTest, DroppedShipFallsSettlesAtTheSurfaceAndOnlyThenSails)
{
    for (const Game::ShipTemplates::HullSpec& hullSpec : Game::ShipTemplates::Hulls())
    {
        SCOPED_TRACE(hullSpec.path);
        // Dropped at the local player's end of the strip, so that it sails well inside it.
        const float startZ = -m_sea.halfLength + 1.0f;
        Game::Ship& ship = SpawnShip({0, 4, startZ}, Game::PlayerId::LocalPlayer, hullSpec.path.c_str());
        const double dropped = World().GetTime().time;
        auto* floating = ship.GetComponent<Game::FloatingObject>();
        auto* gravity = ship.GetComponent<Game::CustomGravity>();
        Engine::Rigidbody& body = *ship.SelfBody();

        RunSeconds(0.2);
        EXPECT_TRUE(floating->IsFalling());
        EXPECT_FLOAT_EQ(gravity->GravityScale(), 2.0f);
        // Falling at twice gravity, barely slowed by the air's drag.
        EXPECT_NEAR(body.Velocity().y, -2.0f * G * 0.2f, 0.6f);

        float lowest = body.Position().y;
        while (floating->AboveWater() && World().GetTime().time < dropped + 5.0)
        {
            EXPECT_NEAR(body.Position().z, startZ, 0.01f);
            RunFrames(1);
            lowest = std::min(lowest, body.Position().y);
        }
        ASSERT_FALSE(floating->AboveWater());
        for (int i = 0; i < 150; ++i)
        {
            RunFrames(1);
            lowest = std::min(lowest, body.Position().y);
        }
        EXPECT_LT(lowest, 0.0f);  // dived in
        EXPECT_GT(lowest, -4.0f); // and came back long before the removal depth

        RunSeconds(5.0);
        EXPECT_NEAR(body.Position().y, 0.0f, 0.15f);
        EXPECT_NEAR(body.Velocity().y, 0.0f, 0.15f);
        EXPECT_FALSE(floating->IsFalling());
        EXPECT_FLOAT_EQ(gravity->GravityScale(), 1.0f);
        EXPECT_GT(ship.GetTransform().Up().y, 0.98f);

        // Sailing at a sensible speed for a 30-unit strip: top speed = force / (mass x drag).
        const float topSpeed = hullSpec.force / (hullSpec.mass * 2.5f);
        const float z0 = body.Position().z;
        RunSeconds(2.0);
        const float speed = (body.Position().z - z0) / 2.0f;
        EXPECT_NEAR(speed, topSpeed, 0.15f * topSpeed);
        EXPECT_GT(speed, 1.0f);
        EXPECT_LT(speed, 3.0f);
        EXPECT_NEAR(body.Position().x, 0.0f, 0.05f);
        Engine::DestroyImmediate(ship.GetGameObject());
    }
}

TEST_F(FloatingObjectTest, ABotShipSailsTowardsMinusZ)
{
    Game::Ship& ship = SpawnShip({0, 0, 0}, Game::PlayerId::Bot, Game::ShipTemplates::SKIFF,
                                 Engine::EulerDegrees(0, 180, 0));
    RunSeconds(3.0);
    EXPECT_LT(ship.SelfBody()->Velocity().z, -1.0f);
}

// A held (kinematic) ship, as in the dock or under a drag: its scripts keep its water state
// but push it nowhere; let go, the same scripts float and sail it.
TEST_F(FloatingObjectTest, HeldShipKeepsItsWaterStateTakesNoForceAndSailsOnceLetGo)
{
    Game::Ship& ship = SpawnShip({0, -0.3f, 0});
    Engine::Rigidbody& body = *ship.SelfBody();
    auto* floating = ship.GetComponent<Game::FloatingObject>();
    body.SetKinematic(true);
    RunFrames(10);
    EXPECT_FALSE(floating->AboveWater());
    EXPECT_EQ(body.Position(), Engine::Vector3(0, -0.3f, 0));
    EXPECT_EQ(body.Velocity(), Engine::Vector3(0.0f));
    ship.GetTransform().SetPosition({0, 1.0f, 0});
    RunFrames(1);
    EXPECT_TRUE(floating->AboveWater());
    EXPECT_EQ(body.Position(), Engine::Vector3(0, 1.0f, 0));

    ship.GetTransform().SetPosition({0, -0.1f, 0});
    RunFrames(1);
    body.SetKinematic(false);
    RunSeconds(1.0);
    EXPECT_GT(body.Velocity().z, 0.5f);
    EXPECT_NEAR(body.Position().y, 0.0f, 0.3f);
}

// Buoyancy at a marker off the centre turns the body: a marker set after waking is used from
// the next step on, and once the marker is destroyed the lift acts at the centre again.
TEST_F(FloatingObjectTest, BuoyancyFollowsTheMarkerSetLateAndLeavesItOnceDestroyed)
{
    Engine::GameObject& ball = FloatingBall({0, -0.5f, 0});
    Engine::Rigidbody& body = *ball.GetComponent<Engine::Rigidbody>();
    RunFrames(1);
    EXPECT_EQ(body.AngularVelocity(), Engine::Vector3(0.0f));
    Engine::GameObject& marker = World().BuildObject([](Engine::GameObject&) {}, &ball.GetTransform(),
                                                     {1, 0, 0}, Engine::IdentityRotation, "Marker");
    ball.GetComponent<Game::FloatingObject>()->SetArchimedesMarker(&marker.GetTransform());
    RunFrames(1);
    const Engine::Vector3 turning = body.AngularVelocity();
    EXPECT_GT(turning.z, 0.01f); // lift at +x turns the body about +z
    Engine::DestroyImmediate(marker);
    RunFrames(1);
    EXPECT_NEAR(body.AngularVelocity().z, turning.z, 1e-5f);
}

} // namespace
