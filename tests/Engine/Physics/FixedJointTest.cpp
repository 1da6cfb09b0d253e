/*
 * Checks that a fixed joint holds a body to the world or to another body, and when the physics
 * world counts such a joint as live. Tests place the bodies, add the joint, run frames and compare
 * poses, velocities and the joint count. The later tests share a hull and a fitting whose only
 * collider is a trigger, and look at momentum as well, since the fitting's weight has to count in
 * the hull's motion. A frame advances physics by 0.02 s, so 25 frames are half a second.
 */
#include "Engine/Physics/FixedJoint.h"

#include "tests/Engine/Physics/PhysicsTestSupport.h"

#include <algorithm>
#include <string>

using namespace Engine;

namespace
{

class FixedJointTest : public Testing::PhysicsTest
{
};

TEST_F(FixedJointTest, JointToTheWorldHoldsAgainstGravityUntilRemoved)
{
    GameObject& box = Box("held", {0.0f, 10.0f, 0.0f});
    FixedJoint& joint = box.AddComponent<FixedJoint>();
    EXPECT_EQ(Physics().JointCount(), 1);
    RunFrames(50);
    EXPECT_NEAR(box.GetTransform().Position().y, 10.0f, 0.01f);

    // Destroy takes effect during the next frame, unlike DestroyImmediate, so a frame has to run
    // before the joint count is read.
    Destroy(joint);
    RunFrames(1);
    EXPECT_EQ(Physics().JointCount(), 0);
    RunFrames(25);
    // Half a second of free fall drops the box by about 0.5 * 9.81 * 0.25 = 1.2, well below 9.
    EXPECT_LT(box.GetTransform().Position().y, 9.0f);
}

TEST_F(FixedJointTest, JointedBodyFollowsItsConnectedBodyAndGoesFreeWhenItIsDestroyed)
{
    GameObject& ship = Box("ship", {0.0f, 10.0f, 0.0f}, Vector3(2.0f));
    Body(ship).SetKinematic(true);
    // The ship reaches z = 1 and the bomb starts at 1.5 - 0.5 = 1, so their faces touch from the
    // start.
    GameObject& bomb = Box("bomb", {0.0f, 10.0f, 1.5f}, Vector3(1.0f));
    bomb.AddComponent<FixedJoint>().SetConnectedBody(&Body(ship));
    auto& onBomb = bomb.AddComponent<Testing::ContactRecorder>();
    for (int i = 1; i <= 20; ++i)
    {
        // The kinematic ship moves 0.1 a frame and ends at x = 2; the bomb can only get there by
        // being pulled along.
        ship.GetTransform().SetPosition({0.1f * i, 10.0f, 0.0f});
        RunFrames(1);
    }
    RunFrames(5);
    EXPECT_NEAR(bomb.GetTransform().Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(bomb.GetTransform().Position().z, 1.5f, 0.05f);
    EXPECT_NEAR(bomb.GetTransform().Position().y, 10.0f, 0.05f);
    EXPECT_EQ(onBomb.Count("CollisionEnter"), 0); // the joined bodies touch but do not collide

    // The bomb's joint component outlives the ship, but with its connected body gone it no longer
    // counts and no longer holds the bomb up.
    DestroyImmediate(ship);
    EXPECT_EQ(Physics().JointCount(), 0);
    RunFrames(25);
    EXPECT_LT(bomb.GetTransform().Position().y, 9.0f);
}

TEST_F(FixedJointTest, OffCentreWeldTurnsWithItsSpinningConnectedBody)
{
    GameObject& hub = Box("hub", {0.0f, 10.0f, 0.0f}, Vector3(1.0f));
    Body(hub).SetKinematic(true);
    GameObject& arm = Box("arm", {2.0f, 10.0f, 0.0f}, Vector3(0.5f), 0.5f);
    arm.AddComponent<FixedJoint>().SetConnectedBody(&Body(hub));
    // A quarter turn about y over 50 steps carries the arm from +x to -z.
    for (int i = 1; i <= 50; ++i)
    {
        // Each frame adds 90 / 50 = 1.8 degrees, small enough for the solver to bring the arm
        // along.
        hub.GetTransform().SetRotation(EulerDegrees(0.0f, 90.0f * static_cast<float>(i) / 50.0f, 0.0f));
        RunFrames(1);
    }
    RunFrames(20);
    const Vector3 at = arm.GetTransform().Position();
    EXPECT_NEAR(at.x, 0.0f, 0.1f);
    EXPECT_NEAR(at.z, -2.0f, 0.1f);
    EXPECT_NEAR(at.y, 10.0f, 0.1f);
    // The arm turned with the hub instead of sliding round it.
    const Vector3 facing = arm.GetTransform().Rotation() * Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(facing.z, -1.0f, 0.05f);
}

TEST_F(FixedJointTest, WeldedPairSpinsFreelyAsOneBody)
{
    GameObject& hub = Box("hub", {0.0f, 10.0f, 0.0f}, Vector3(1.0f), 2.0f);
    GameObject& arm = Box("arm", {2.0f, 10.0f, 0.0f}, Vector3(0.5f), 0.5f);
    for (GameObject* object : {&hub, &arm})
        Body(*object).SetUseGravity(false);
    arm.AddComponent<FixedJoint>().SetConnectedBody(&Body(hub));
    // Only the hub is set spinning. The weld has to pass part of that spin on to the arm, so the
    // pair ends up slower than 2 radians a second, and the last check asks only that it still
    // turns.
    Body(hub).SetAngularVelocity({0.0f, 2.0f, 0.0f});
    RunFrames(100);
    // Seen from the hub the arm has not moved, though the pair turned by radians.
    const Vector3 seen = hub.GetTransform().InverseTransformPoint(arm.GetTransform().Position());
    EXPECT_NEAR(seen.x, 2.0f, 0.05f);
    EXPECT_NEAR(seen.z, 0.0f, 0.05f);
    const Quaternion relative = glm::inverse(hub.GetTransform().Rotation()) * arm.GetTransform().Rotation();
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_GT(std::abs(relative.w), 0.99995f); // within a degree
    EXPECT_NEAR(Body(arm).AngularVelocity().y, Body(hub).AngularVelocity().y, 0.005f);
    EXPECT_GT(std::abs(Body(hub).AngularVelocity().y), 0.1f); // still turning
}

TEST_F(FixedJointTest, WeldBetweenKinematicBodiesWaitsUntilOneOfThemIsDynamic)
{
    GameObject& hull = Box("hull", {0.0f, 10.0f, 0.0f}, Vector3(2.0f));
    Body(hull).SetKinematic(true);
    GameObject& fitting = Box("fitting", {0.0f, 10.0f, 1.5f}, Vector3(1.0f), 0.2f);
    Body(fitting).SetKinematic(true);
    fitting.AddComponent<FixedJoint>().SetConnectedBody(&Body(hull));
    // The joint component exists here, but a weld between two kinematic bodies is not counted
    // until one of them turns dynamic.
    EXPECT_EQ(Physics().JointCount(), 0); // nothing to hold
    RunFrames(10);
    // A kinematic body ignores gravity, so the fitting stays up without any weld.
    EXPECT_NEAR(fitting.GetTransform().Position().y, 10.0f, 1e-4f);

    Body(fitting).SetKinematic(false);
    // The switch to dynamic alone brings the weld in, with no frame run and no call on the joint.
    EXPECT_EQ(Physics().JointCount(), 1);
    RunFrames(50);
    EXPECT_NEAR(fitting.GetTransform().Position().y, 10.0f, 0.01f);
    EXPECT_NEAR(fitting.GetTransform().Position().z, 1.5f, 0.01f);

    // With no kinematic body left, nothing holds the pair up, but the weld must still keep the
    // offset of 1.5 along z.
    Body(hull).SetKinematic(false); // both fall together
    RunFrames(25);
    EXPECT_LT(hull.GetTransform().Position().y, 9.0f);
    EXPECT_NEAR(fitting.GetTransform().Position().y, hull.GetTransform().Position().y, 0.05f);
    EXPECT_NEAR(fitting.GetTransform().Position().z - hull.GetTransform().Position().z, 1.5f, 0.05f);
}

TEST_F(FixedJointTest, JointWaitsForItsBodyAndReconnectsAfterReactivation)
{
    GameObject& box = GameObject::Create("late");
    box.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    box.AddComponent<FixedJoint>(); // before the body exists
    EXPECT_EQ(Physics().JointCount(), 0);
    box.AddComponent<BoxCollider>();
    box.AddComponent<Rigidbody>();
    // Adding the body is enough to connect a joint that was waiting for it.
    EXPECT_EQ(Physics().JointCount(), 1);
    box.SetActive(false);
    EXPECT_EQ(Physics().JointCount(), 0);
    box.SetActive(true);
    EXPECT_EQ(Physics().JointCount(), 1);
    // Shows that the joint made on reactivation really holds: 20 frames of free fall would drop
    // the box by about 0.8.
    RunFrames(20);
    EXPECT_NEAR(box.GetTransform().Position().y, 5.0f, 0.01f);
}

TEST_F(FixedJointTest, OverloadedJointBreaksAndIsDestroyed)
{
    GameObject& box = Box("heavy", {0.0f, 10.0f, 0.0f}, Vector3(1.0f), 10.0f);
    FixedJoint& joint = box.AddComponent<FixedJoint>();
    joint.SetBreakForce(50.0f); // the weight alone is 98.1
    const Ref<FixedJoint> alive(joint);
    RunFrames(5);
    // The Ref turns false once its object is destroyed, so this shows that the component itself
    // went, not just its constraint.
    EXPECT_FALSE(alive);
    EXPECT_EQ(Physics().JointCount(), 0);
}

// A fitting with no solid collider of its own, welded to a hull: the engine carries it on
// the hull instead of solving a weld, and the pair must move as the welded pair would.
class CarriedFittingTest : public FixedJointTest
{
protected:
    GameObject& hull = Box("hull", {0.0f, 10.0f, 0.0f}, Vector3(2.0f), 2.0f);
    GameObject& fitting = GameObject::Create("fitting");

    void SetUp() override
    {
        fitting.GetTransform().SetPosition({1.5f, 10.0f, 0.0f});
        fitting.AddComponent<SphereCollider>(0.3f).SetTrigger(true);
        fitting.AddComponent<Rigidbody>().SetMass(1.0f);
        Body(hull).SetUseGravity(false);
        Body(fitting).SetUseGravity(false);
    }

    // Joins the fitting to the hull at their present offset, so a test has to place both parts
    // before calling this.
    FixedJoint& Weld()
    {
        FixedJoint& joint = fitting.AddComponent<FixedJoint>();
        joint.SetConnectedBody(&Body(hull));
        return joint;
    }

    [[nodiscard]] Vector3 Momentum()
    {
        // The factors are the masses given to the hull and the fitting above and must change with
        // them.
        return 2.0f * Body(hull).Velocity() + 1.0f * Body(fitting).Velocity();
    }
    [[nodiscard]] float Separation() const
    {
        return glm::length(fitting.GetTransform().Position() - hull.GetTransform().Position());
    }
};

struct CarriedCase
{
    const char* name;
    bool hullFalls;
    bool fittingFalls;
    Vector3 impulseOnFitting;
    // Mass times 9.81 times 0.5 s for whichever part falls: 9.81 for the hull and 4.905 for the
    // fitting, pointing down. A blow simply adds its own impulse.
    Vector3 momentumAfterHalfASecond; // hull 2 kg, fitting 1 kg
};

TEST_F(CarriedFittingTest, PairGainsTheMomentumOfWhatActsOnEitherPartAndStaysInOnePiece)
{
    const CarriedCase cases[] = {
        {"a blow on the fitting", false, false, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 3.0f}},
        {"only the hull falls", true, false, {0.0f, 0.0f, 0.0f}, {0.0f, -9.81f * 2.0f * 0.5f, 0.0f}},
        {"only the fitting falls", false, true, {0.0f, 0.0f, 0.0f}, {0.0f, -9.81f * 1.0f * 0.5f, 0.0f}},
    };
    for (const CarriedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (GameObject* part : {&hull, &fitting})
        {
            // The cases share one pair of bodies, so speed, spin and pose left by the last case
            // are cleared before the new weld is made.
            Body(*part).SetVelocity(Vector3(0.0f));
            Body(*part).SetAngularVelocity(Vector3(0.0f));
        }
        hull.GetTransform().SetPositionAndRotation({0.0f, 10.0f, 0.0f}, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        fitting.GetTransform().SetPositionAndRotation({1.5f, 10.0f, 0.0f},
                                                      Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        Body(hull).SetUseGravity(c.hullFalls);
        Body(fitting).SetUseGravity(c.fittingFalls);
        FixedJoint& joint = Weld();
        ASSERT_EQ(Physics().JointCount(), 1);
        // The blow lands 1.5 from the hull's centre and also sets the pair turning. The two
        // velocities then differ, which is why the sum over both parts is compared and not one
        // speed.
        Body(fitting).AddForce(c.impulseOnFitting, ForceMode::Impulse);
        RunFrames(25);
        const Vector3 momentum = Momentum();
        EXPECT_NEAR(momentum.x, c.momentumAfterHalfASecond.x, 0.02f);
        EXPECT_NEAR(momentum.y, c.momentumAfterHalfASecond.y, 0.02f);
        EXPECT_NEAR(momentum.z, c.momentumAfterHalfASecond.z, 0.02f);
        EXPECT_NEAR(Separation(), 1.5f, 1e-3f);
        EXPECT_NEAR(glm::length(Body(fitting).AngularVelocity() - Body(hull).AngularVelocity()), 0.0f, 1e-4f);
        // Removed at once, so that the next case can reset both parts unjoined and add a joint of
        // its own.
        DestroyImmediate(joint);
        ASSERT_EQ(Physics().JointCount(), 0);
    }
}

TEST_F(CarriedFittingTest, ReleasedFittingKeepsItsMotionAndTakesItsMassAlong)
{
    FixedJoint& joint = Weld();
    Body(hull).SetVelocity({1.0f, 0.0f, 0.0f});
    RunFrames(5);
    EXPECT_NEAR(Body(fitting).Velocity().x, Body(hull).Velocity().x, 1e-4f);
    const float speed = Body(hull).Velocity().x;
    // Two separate bodies sharing the hull's 2 kg * 1 m/s over 3 kg would settle at 0.67. Here the
    // fitting is carried, so the speed set on the hull holds for both.
    EXPECT_NEAR(speed, 1.0f, 1e-3f); // the hull's speed is the pair's

    Destroy(joint);
    RunFrames(1);
    EXPECT_EQ(Physics().JointCount(), 0);
    Body(hull).AddForce({0.0f, 0.0f, 2.0f}, ForceMode::Impulse);
    const float fittingBefore = fitting.GetTransform().Position().x;
    RunFrames(10);
    // An impulse of 2 on 2 kg gives 1 m/s; if the fitting's mass were still counted in, the hull
    // would come out slower.
    EXPECT_NEAR(Body(hull).Velocity().z, 1.0f, 1e-3f); // 2 kg alone again
    EXPECT_NEAR(Body(fitting).Velocity().z, 0.0f, 1e-4f);
    // Ten frames are 0.2 s, so the freed fitting drifts on by 0.2 at the speed it had while
    // carried.
    EXPECT_NEAR(fitting.GetTransform().Position().x - fittingBefore, speed * 0.2f, 1e-3f);
}

TEST_F(CarriedFittingTest, FittingsTriggerMeetsOtherBodiesButNotItsHull)
{
    // The trigger spans x from 0.9 to 1.5 and the hull ends at 1, so a missing TriggerEnter for
    // the hull is due to the joint and not to distance.
    fitting.GetTransform().SetPosition({1.2f, 10.0f, 0.0f}); // its reach overlaps the hull
    auto& seen = fitting.AddComponent<Testing::ContactRecorder>();
    Weld();
    GameObject& other = Box("other", {1.6f, 11.0f, 0.0f}, Vector3(0.5f), 0.0f);
    RunFrames(3);
    const auto met = [&](const std::string& line)
    { return std::count(seen.lines.begin(), seen.lines.end(), line); };
    EXPECT_EQ(met("TriggerEnter:hull"), 0);
    EXPECT_EQ(met("TriggerEnter:other"), 0); // out of reach

    // The box now reaches down to 9.95, below the trigger's top at 10.3, while its near side at x
    // = 1.35 stays clear of the hull.
    other.GetTransform().SetPosition({1.6f, 10.2f, 0.0f});
    RunFrames(3);
    EXPECT_EQ(met("TriggerEnter:other"), 1);
    EXPECT_EQ(met("TriggerEnter:hull"), 0);
}

TEST_F(CarriedFittingTest, MovedFittingRidesOnFromWhereItWasPut)
{
    // Both ways of moving the fitting must give the same result, so they run through the same
    // checks.
    const struct
    {
        const char* name;
        void (*move)(GameObject& fitting, const Vector3& to);
    } movers[] = {
        {"through its body",
         [](GameObject& f, const Vector3& to) { f.GetComponent<Rigidbody>()->MovePosition(to); }},
        {"through its transform", [](GameObject& f, const Vector3& to) { f.GetTransform().SetPosition(to); }},
    };
    Weld();
    float distance = 1.5f;
    for (const auto& mover : movers)
    {
        SCOPED_TRACE(mover.name);
        Body(hull).SetAngularVelocity(Vector3(0.0f)); // the pair at rest
        Body(hull).SetVelocity(Vector3(0.0f));
        distance += 1.0f;
        // The target is worked out in the hull's own frame because the blow of the previous round
        // has moved and turned the hull. The distance is 2.5 in the first round and 3.5 in the
        // second.
        mover.move(fitting,
                   hull.GetTransform().Position() + hull.GetTransform().Rotation() * Vector3(distance, 0, 0));
        // Lets the move take effect before the blow lands.
        RunFrames(1);
        // Its weight moved out with it: a blow on it moves the pair as a whole.
        Body(fitting).AddForce({0.0f, 0.0f, 1.0f}, ForceMode::Impulse);
        RunFrames(20);
        EXPECT_NEAR(Separation(), distance, 1e-3f);
        // The pair started at rest, so its whole momentum along z is the impulse of 1.
        EXPECT_NEAR(Momentum().z, 1.0f, 0.02f);
    }
}

// A harpoon (no solid collider either) striking the fitting: the fitting goes back to a real
// weld so that it can carry the harpoon, and all three hold together until the hull goes.
TEST_F(CarriedFittingTest, FittingStruckByAnotherShapelessBodyHoldsBothAndLetsGoWithTheHull)
{
    Weld();
    GameObject& harpoon = GameObject::Create("harpoon");
    harpoon.GetTransform().SetPosition({2.0f, 10.0f, 0.0f});
    harpoon.AddComponent<Rigidbody>().SetMass(0.5f);
    Body(harpoon).SetUseGravity(false);
    harpoon.AddComponent<FixedJoint>().SetConnectedBody(&Body(fitting));
    EXPECT_EQ(Physics().JointCount(), 2);
    Body(hull).SetAngularVelocity({0.0f, 1.0f, 0.0f});
    RunFrames(50);
    // Both places are read in the hull's frame, where they stay fixed however far the three have
    // turned together.
    const Vector3 fittingSeen = hull.GetTransform().InverseTransformPoint(fitting.GetTransform().Position());
    const Vector3 harpoonSeen = hull.GetTransform().InverseTransformPoint(harpoon.GetTransform().Position());
    EXPECT_NEAR(fittingSeen.x, 1.5f, 0.05f);
    EXPECT_NEAR(harpoonSeen.x, 2.0f, 0.05f);
    EXPECT_NEAR(harpoonSeen.z, 0.0f, 0.05f);

    // Only the joint between fitting and hull goes with the hull; the other one must keep the 0.5
    // between harpoon and fitting.
    DestroyImmediate(hull);
    EXPECT_EQ(Physics().JointCount(), 1); // the harpoon still holds on to the fitting
    RunFrames(10);
    EXPECT_NEAR(glm::length(harpoon.GetTransform().Position() - fitting.GetTransform().Position()), 0.5f,
                0.01f);
}

TEST_F(CarriedFittingTest, FittingThatGainsASolidColliderIsWeldedInstead)
{
    Weld();
    Body(hull).SetAngularVelocity({0.0f, 1.0f, 0.0f});
    // The collider arrives after the weld is made and the hull is spinning, so the change of
    // method happens in the middle of the motion. The count stays at one, and the fitting must
    // keep its place on the hull.
    fitting.AddComponent<BoxCollider>(Vector3(0.4f));
    EXPECT_EQ(Physics().JointCount(), 1);
    RunFrames(50);
    const Vector3 seen = hull.GetTransform().InverseTransformPoint(fitting.GetTransform().Position());
    EXPECT_NEAR(seen.x, 1.5f, 0.05f);
    EXPECT_NEAR(seen.z, 0.0f, 0.05f);
}

} // namespace
