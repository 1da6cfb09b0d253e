/*
 * Checks when a MoveForward force reaches its body and how much speed it gives. Each table case
 * builds one sphere, with or without a FloatingObject, runs a single frame and reads the velocity
 * along z, which gravity along y leaves alone. A separate test removes the FloatingObject from a
 * live body and expects the push to begin.
 */
#include "Game/Match/MoveForward.h"

#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

namespace
{

struct PushCase
{
    const char* name;
    float height;
    float yaw; // degrees about y
    float mass;
    bool passive;
    bool drowning;
    bool floating;          // has a FloatingObject
    // Force / mass * step: 2 / 1 * 0.02 = 0.04, and half of that, 0.02, for a mass of 2.
    float expectedForwardZ; // velocity along z after one step of 0.02 s with a force of 2
};

class MoveForwardTest : public Testing::SeaTest, public ::testing::WithParamInterface<PushCase>
{
};

TEST_P(MoveForwardTest, PushesAlongForwardOnlyWhenFloatingInTheWaterAndActive)
{
    const PushCase& c = GetParam();
    Engine::GameObject& object = World().BuildObject(
        [&](Engine::GameObject& root)
        {
            auto& body = root.AddComponent<Engine::Rigidbody>();
            body.SetMass(c.mass);
            root.AddComponent<Engine::SphereCollider>(0.5f);
            root.AddComponent<Game::Passive>(c.passive);
            root.AddComponent<Game::CustomGravity>();
            if (c.floating)
            {
                auto& floating = root.AddComponent<Game::FloatingObject>();
                // Set by hand so that the state is right before the first step: height 0 counts as
                // in the water, height 1 as above it.
                floating.SetAboveWater(c.height > 0.4f);
                if (c.drowning)
                    floating.Drown();
            }
            root.AddComponent<Game::MoveForward>(2.0f);
        },
        nullptr, {0, c.height, 0}, Engine::EulerDegrees(0, c.yaw, 0), "Pushed");
    RunFrames(1);
    EXPECT_NEAR(object.GetComponent<Engine::Rigidbody>()->Velocity().z, c.expectedForwardZ, 1e-3f);
}

// Each blocking case changes one condition of InTheWater, so a zero points at that condition.
// TurnedAround keeps the force but faces -z, hence -0.04. NotAFloatingBody is pushed even at
// height 5, because without a FloatingObject there is no water check to fail.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MoveForwardTest,
    ::testing::Values(PushCase{"InTheWater", 0.0f, 0.0f, 1.0f, false, false, true, 0.04f},
                      PushCase{"TurnedAround", 0.0f, 180.0f, 1.0f, false, false, true, -0.04f},
                      PushCase{"HeavierAcceleratesLess", 0.0f, 0.0f, 2.0f, false, false, true, 0.02f},
                      PushCase{"Passive", 0.0f, 0.0f, 1.0f, true, false, true, 0.0f},
                      PushCase{"AboveWater", 1.0f, 0.0f, 1.0f, false, false, true, 0.0f},
                      PushCase{"Drowning", 0.0f, 0.0f, 1.0f, false, true, true, 0.0f},
                      PushCase{"NotAFloatingBody", 5.0f, 0.0f, 1.0f, false, false, false, 0.04f}),
    [](const auto& info) { return std::string(info.param.name); });

// Above the water a floating body is not pushed; once its FloatingObject is gone it is, as a
// body that never had one.
class MoveForwardLinkTest : public Testing::SeaTest
{
};

TEST_F(MoveForwardLinkTest, PushesOnceTheFloatingObjectIsDestroyed)
{
    Engine::GameObject& object = World().BuildObject(
        [](Engine::GameObject& root)
        {
            root.AddComponent<Engine::Rigidbody>();
            root.AddComponent<Engine::SphereCollider>(0.5f);
            root.AddComponent<Game::CustomGravity>();
            root.AddComponent<Game::FloatingObject>();
            root.AddComponent<Game::MoveForward>(2.0f);
        },
        nullptr, {0, 5, 0}, Engine::IdentityRotation, "Pushed");
    Engine::Rigidbody& body = *object.GetComponent<Engine::Rigidbody>();
    RunFrames(1);
    // Exactly zero, not merely near it: no force along z may have been applied at all.
    EXPECT_EQ(body.Velocity().z, 0.0f);
    // Destroyed at once rather than at the end of the frame, so the next step already runs without
    // it. One step from rest then gives the usual 0.04.
    Engine::DestroyImmediate(*object.GetComponent<Game::FloatingObject>());
    RunFrames(1);
    EXPECT_NEAR(body.Velocity().z, 0.04f, 1e-3f);
}

} // namespace
