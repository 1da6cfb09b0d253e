#include "Engine/Physics/Rigidbody.h"

#include "Engine/Physics/Physics.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"

#include <cmath>

using namespace Engine;

namespace
{

class RigidbodyTest : public Testing::PhysicsTest
{
};

TEST_F(RigidbodyTest, FallsWithGravityAndWritesItsPoseBack)
{
    GameObject& box = Box("box", {0.0f, 100.0f, 0.0f});
    Body(box).SetDrag(0.0f);
    const int steps = 50;
    RunFrames(steps); // one fixed step per frame
    const float t = steps * World().GetTime().fixedDeltaTime;
    EXPECT_NEAR(Body(box).Velocity().y, -9.81f * t, 1e-3f);
    // Semi-implicit Euler: the position lags the exact parabola by g * t * dt / 2.
    const float expectedY = 100.0f - 0.5f * 9.81f * t * t - 0.5f * 9.81f * t * 0.02f;
    EXPECT_NEAR(box.GetTransform().Position().y, expectedY, 1e-2f);
    EXPECT_NEAR(Body(box).Position().y, box.GetTransform().Position().y, 1e-5f);
}

} // namespace

namespace
{

class RigidbodyDynamicsTest : public Testing::PhysicsTest
{
protected:
    // A floating box (no gravity) of the given mass.
    Rigidbody& FreeBody(const std::string& name, float mass, const Vector3& position = {0.0f, 10.0f, 0.0f})
    {
        Rigidbody& body = Body(Box(name, position, Vector3(1.0f), mass));
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        return body;
    }
};

TEST_F(RigidbodyDynamicsTest, LinearAndAngularDragScaleVelocityEveryStep)
{
    Rigidbody& body = FreeBody("dragged", 1.0f);
    body.SetDrag(2.0f);
    body.SetAngularDrag(5.0f);
    body.SetVelocity({10.0f, 0.0f, 0.0f});
    body.SetAngularVelocity({0.0f, 4.0f, 0.0f});
    const int steps = 10;
    RunFrames(steps);
    EXPECT_NEAR(body.Velocity().x, 10.0f * std::pow(1.0f - 2.0f * 0.02f, steps), 1e-4f);
    EXPECT_NEAR(body.AngularVelocity().y, 4.0f * std::pow(1.0f - 5.0f * 0.02f, steps), 1e-4f);

    body.SetDrag(100.0f); // 1 - drag * dt < 0 stops the body, never reverses it
    RunFrames(1);
    EXPECT_EQ(body.Velocity().x, 0.0f);
}

struct ForceCase
{
    ForceMode mode;
    float mass;
    float expectedVelocity; // after one step of a force of 10 along x
};

class ForceModeTest : public RigidbodyDynamicsTest, public ::testing::WithParamInterface<ForceCase>
{
};

TEST_P(ForceModeTest, AddForceChangesVelocityAsTheModeSays)
{
    const ForceCase& c = GetParam();
    Rigidbody& central = FreeBody("central", c.mass);
    Rigidbody& atCentre = FreeBody("atCentre", c.mass, {5.0f, 10.0f, 0.0f});
    central.AddForce({10.0f, 0.0f, 0.0f}, c.mode);
    atCentre.AddForceAtPosition({10.0f, 0.0f, 0.0f}, atCentre.WorldCenterOfMass(), c.mode);
    RunFrames(1);
    EXPECT_NEAR(central.Velocity().x, c.expectedVelocity, 1e-4f);
    EXPECT_NEAR(atCentre.Velocity().x, c.expectedVelocity, 1e-4f);
    EXPECT_NEAR(glm::length(atCentre.AngularVelocity()), 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 2.0f, 10.0f / 2.0f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 2.0f, 10.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 2.0f, 10.0f / 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 2.0f, 10.0f},
                                           ForceCase{ForceMode::Force, 0.5f, 10.0f / 0.5f * 0.02f},
                                           ForceCase{ForceMode::VelocityChange, 0.5f, 10.0f}));

TEST_F(RigidbodyDynamicsTest, OffCentreForceSpinsAndMassIndependentTorqueModesIgnoreInertia)
{
    Rigidbody& pushed = FreeBody("pushed", 1.0f);
    pushed.AddForceAtPosition({0.0f, 0.0f, 10.0f}, pushed.WorldCenterOfMass() + Vector3(0.5f, 0.0f, 0.0f),
                              ForceMode::Impulse);
    Rigidbody& light = FreeBody("light", 1.0f, {5.0f, 10.0f, 0.0f});
    Rigidbody& heavy = FreeBody("heavy", 8.0f, {-5.0f, 10.0f, 0.0f});
    light.AddTorque({0.0f, 3.0f, 0.0f}, ForceMode::VelocityChange);
    heavy.AddTorque({0.0f, 3.0f, 0.0f}, ForceMode::VelocityChange);
    RunFrames(1);
    EXPECT_LT(pushed.AngularVelocity().y, -1.0f); // +z push on the +x side turns about -y
    EXPECT_NEAR(light.AngularVelocity().y, 3.0f, 1e-3f);
    EXPECT_NEAR(heavy.AngularVelocity().y, 3.0f, 1e-3f);

    light.AddTorque({0.0f, 3.0f, 0.0f}, ForceMode::Impulse);
    heavy.AddTorque({0.0f, 3.0f, 0.0f}, ForceMode::Impulse);
    RunFrames(1);
    // The same impulse turns the heavier body of the same size 8 times less.
    EXPECT_NEAR(light.AngularVelocity().y - 3.0f, 8.0f * (heavy.AngularVelocity().y - 3.0f), 1e-3f);
}

TEST_F(RigidbodyDynamicsTest, MassChangeAndFrozenAxesAreHonoured)
{
    Rigidbody& body = FreeBody("body", 1.0f);
    body.SetMass(4.0f);
    body.AddForce({8.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    body.SetFreezeRotation(true, true, false);
    body.AddTorque({5.0f, 5.0f, 5.0f}, ForceMode::VelocityChange);
    RunFrames(1);
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);
    EXPECT_EQ(body.AngularVelocity().x, 0.0f);
    EXPECT_EQ(body.AngularVelocity().y, 0.0f);
    EXPECT_NEAR(body.AngularVelocity().z, 5.0f, 1e-3f);
}

TEST_F(RigidbodyDynamicsTest, KinematicBodyFollowsItsTransformAndSwitchesAtRunTime)
{
    GameObject& object = Box("mover", {0.0f, 10.0f, 0.0f});
    Rigidbody& body = Body(object);
    body.SetKinematic(true);
    RunFrames(5);
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, 10.0f);

    object.GetTransform().SetPosition({3.0f, 10.0f, 0.0f});
    RunFrames(1);
    EXPECT_NEAR(body.Position().x, 3.0f, 1e-5f);

    body.SetKinematic(false);
    RunFrames(10);
    EXPECT_LT(object.GetTransform().Position().y, 9.9f);
    EXPECT_LT(body.Velocity().y, -1.0f);

    body.SetKinematic(true);
    const float heldAt = object.GetTransform().Position().y;
    RunFrames(5);
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, heldAt);
    EXPECT_EQ(body.Velocity(), Vector3(0.0f));
}

// A kinematic body left in place between moves: what lands on it stays, rays find it, and
// its velocity comes from each move alone.
TEST_F(RigidbodyDynamicsTest, KinematicPlatformLeftInPlaceStillCarriesAndIsFound)
{
    GameObject& platform = Box("platform", {0.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 6.0f});
    Rigidbody& deck = Body(platform);
    deck.SetKinematic(true);
    RunFrames(3);
    GameObject& crate = Box("crate", {0.0f, 3.0f, 0.0f});
    RunFrames(100);
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f) << "resting on the deck";
    EXPECT_EQ(deck.Velocity(), Vector3(0.0f));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{2.5f, 10.0f, 2.5f}, {0.0f, -1.0f, 0.0f}}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "platform");

    // One step's move after a long rest: 0.1 in a 0.02 s step.
    platform.GetTransform().SetPosition({0.1f, 0.0f, 0.0f});
    RunFrames(1);
    EXPECT_NEAR(deck.Velocity().x, 5.0f, 1e-3f);
    RunFrames(1);
    EXPECT_EQ(deck.Velocity(), Vector3(0.0f));

    // Lifted step by step, it carries the crate up.
    for (int i = 1; i <= 25; ++i)
    {
        platform.GetTransform().SetPosition({0.1f, 0.04f * i, 0.0f});
        RunFrames(1);
    }
    EXPECT_NEAR(crate.GetTransform().Position().y, 2.0f, 0.1f);
}

TEST_F(RigidbodyDynamicsTest, MovePositionTeleportsBodyAndTransform)
{
    GameObject& object = Box("teleported", {0.0f, 10.0f, 0.0f});
    Rigidbody& body = Body(object);
    body.MovePosition({7.0f, 20.0f, -3.0f});
    EXPECT_EQ(object.GetTransform().Position(), Vector3(7.0f, 20.0f, -3.0f));
    EXPECT_NEAR(body.Position().x, 7.0f, 1e-5f);
    const Quaternion turned = EulerDegrees(0.0f, 90.0f, 0.0f);
    body.MoveRotation(turned);
    RunFrames(1);
    EXPECT_NEAR(glm::dot(object.GetTransform().Rotation(), turned), 1.0f, 1e-4f);
    EXPECT_NEAR(object.GetTransform().Position().x, 7.0f, 1e-4f);
}

TEST_F(RigidbodyDynamicsTest, DeactivatedBodyLeavesTheSimulationAndComesBackAtItsTransform)
{
    GameObject& object = Box("sleeper", {0.0f, 10.0f, 0.0f});
    Rigidbody& body = Body(object);
    RunFrames(5);
    EXPECT_EQ(Physics().BodyCount(), 1);

    object.SetActive(false);
    EXPECT_EQ(Physics().BodyCount(), 0);
    EXPECT_EQ(Physics().ColliderCount(), 0);
    object.GetTransform().SetPosition({4.0f, 50.0f, 0.0f});
    RunFrames(5);
    EXPECT_EQ(object.GetTransform().Position(), Vector3(4.0f, 50.0f, 0.0f));

    object.SetActive(true);
    EXPECT_EQ(Physics().BodyCount(), 1);
    EXPECT_EQ(body.Velocity(), Vector3(0.0f)); // a fresh body
    RunFrames(1);
    EXPECT_NEAR(object.GetTransform().Position().x, 4.0f, 1e-4f);
    EXPECT_LT(object.GetTransform().Position().y, 50.0f);
    EXPECT_GT(object.GetTransform().Position().y, 49.9f);
}

TEST_F(RigidbodyDynamicsTest, CentreOfMassIsTheCentreOfTheColliderBoundsUnlessSet)
{
    GameObject& object = GameObject::Create("offset");
    object.GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
    object.AddComponent<BoxCollider>(Vector3(1.0f)).SetCenter({2.0f, 0.0f, 0.0f});
    Rigidbody& body = object.AddComponent<Rigidbody>();
    EXPECT_NEAR(body.WorldCenterOfMass().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body.Position().x, 0.0f, 1e-5f);
    body.SetCenterOfMass({-1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(body.WorldCenterOfMass().x, -1.0f, 1e-4f);
    EXPECT_NEAR(object.GetTransform().Position().x, 0.0f, 1e-5f);
}

} // namespace
