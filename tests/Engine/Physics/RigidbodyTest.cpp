/*
 * Steps rigid bodies through the physics world and compares their velocity, pose and bounds with
 * values worked out by hand or taken from Bullet. A test sets up forces, mass or kinematic state,
 * lets RunFrames take the fixed steps of 0.02 s, then reads the body or its Transform. Most tests
 * build on a fixture whose floating bodies have no gravity or angular drag, so that what the test
 * applies stands alone. The force-sum tests go further: they feed the same calls to a separate
 * Bullet body and compare both accumulators just before Bullet integrates.
 */
#include "Engine/Physics/Rigidbody.h"

#include "Engine/Physics/Physics.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

class RigidbodyTest : public Testing::PhysicsTest
{
};

TEST_F(RigidbodyTest, FallsWithGravityAndWritesItsPoseBack)
{
    GameObject& box = Box("box", {0.0f, 100.0f, 0.0f});
    // Drag would scale the velocity in each step and break the plain sum of -9.81 * t.
    Body(box).SetDrag(0.0f);
    const int steps = 50;
    RunFrames(steps); // one fixed step per frame
    const float t = steps * World().GetTime().fixedDeltaTime;
    EXPECT_NEAR(Body(box).Velocity().y, -9.81f * t, 1e-3f);
    // Semi-implicit Euler: the position lags the exact parabola by g * t * dt / 2.
    const float expectedY = 100.0f - 0.5f * 9.81f * t * t - 0.5f * 9.81f * t * 0.02f;
    // 50 steps make t = 1 s, so the expected height is 100 - 4.905 - 0.0981, about 94.997.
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
        // The mass must be above 0: Box adds a Rigidbody only then, and Body dereferences the
        // component without a check.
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
    // Drag 2 leaves a factor of 0.96 per step, so 10 becomes about 6.65 after ten steps; angular
    // drag 5 leaves 0.9, so 4 becomes about 1.39.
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

// The parameter comes in through WithParamInterface because the fixture already derives from a
// test class; TestWithParam would add a second one.
class ForceModeTest : public RigidbodyDynamicsTest, public ::testing::WithParamInterface<ForceCase>
{
};

TEST_P(ForceModeTest, AddForceChangesVelocityAsTheModeSays)
{
    const ForceCase& c = GetParam();
    Rigidbody& central = FreeBody("central", c.mass);
    Rigidbody& atCentre = FreeBody("atCentre", c.mass, {5.0f, 10.0f, 0.0f});
    central.AddForce({10.0f, 0.0f, 0.0f}, c.mode);
    // A force through the centre of mass has no lever arm, so it must match AddForce and leave the
    // body without spin.
    atCentre.AddForceAtPosition({10.0f, 0.0f, 0.0f}, atCentre.WorldCenterOfMass(), c.mode);
    RunFrames(1);
    EXPECT_NEAR(central.Velocity().x, c.expectedVelocity, 1e-4f);
    EXPECT_NEAR(atCentre.Velocity().x, c.expectedVelocity, 1e-4f);
    EXPECT_NEAR(glm::length(atCentre.AngularVelocity()), 0.0f, 1e-5f);
}

// The masses differ from 1 so that modes which divide by mass stand apart from those which do not.
// For mass 2, Force gives 0.1, Acceleration 0.2, Impulse 5 and VelocityChange 10; halving the mass
// to 0.5 raises Force to 0.4 and leaves VelocityChange at 10.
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
    // The arm (0.5, 0, 0) crossed with (0, 0, 10) is an angular impulse of (0, -5, 0), hence the
    // negative y spin expected below.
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

    // Both bodies already turn at 3, which is taken off before the gains are compared. For boxes
    // of equal size, inertia grows in step with mass, here 1 against 8.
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
    // The impulse must be divided by the new mass: 8 / 4 = 2, where the old mass of 1 would give
    // 8.
    body.AddForce({8.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    body.SetFreezeRotation(true, true, false);
    body.AddTorque({5.0f, 5.0f, 5.0f}, ForceMode::VelocityChange);
    RunFrames(1);
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);
    // Frozen axes are compared exactly, since no part of the torque may leak into them; the free z
    // axis takes the full 5.
    EXPECT_EQ(body.AngularVelocity().x, 0.0f);
    EXPECT_EQ(body.AngularVelocity().y, 0.0f);
    EXPECT_NEAR(body.AngularVelocity().z, 5.0f, 1e-3f);
}

// Forces of a body simulated on its own are summed by the engine and handed to Bullet at the
// step. What Bullet then holds must be, bit for bit, what its own accumulators make of the
// same calls: a reference Bullet body takes each call as the engine took it before summing.
enum class ForceOp
{
    ForceAt,        // AddForceAtPosition, Force
    AccelerationAt, // AddForceAtPosition, Acceleration
    Central,        // AddForce, Force
    CentralPerMass, // AddForce, Acceleration
    Torque,         // AddTorque, Force
    TorquePerMass,  // AddTorque, Acceleration
    Impulse,        // AddForceAtPosition, Impulse: at once, never summed
    FreezeY,        // SetFreezeRotation(false, true, false)
    KinematicBlink, // kinematic, a force it ignores, simulated again
    Reenable,       // disabled and enabled: a new Bullet body, nothing carried over
};

// One sequence of calls, replayed in order on the engine's body and on the reference.
struct ForceSumCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    std::vector<ForceOp> ops;
};

class ForceSumTest : public RigidbodyDynamicsTest, public ::testing::WithParamInterface<ForceSumCase>
{
protected:
    // Links the test to the tick callback: the test fills in body, the callback fills in the two
    // sums.
    struct Seen
    {
        const Rigidbody* body = nullptr;
        btVector3 force{0, 0, 0};
        btVector3 torque{0, 0, 0};
    };

    // Before Bullet integrates: what the step hands it.
    static void BeforeTick(btDynamicsWorld* world, btScalar)
    {
        // The user info is the Seen passed along when the callback was registered.
        auto& seen = *static_cast<Seen*>(world->getWorldUserInfo());
        // The Bullet body is looked up at the tick, not stored, because disabling and enabling the
        // Rigidbody replaces it.
        const btRigidBody& rb = *seen.body->State()->body;
        // The sums have to be copied here: Bullet clears its forces at the end of the step, so
        // reading them after RunFrames would be too late.
        seen.force = rb.getTotalForce();
        seen.torque = rb.getTotalTorque();
    }

    // Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal. The fourth float of
    // btVector3 is not part of the vector and is left out.
    static void ExpectSameBits(const btVector3& actual, const btVector3& expected, const char* what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
                << what << "[" << i << "]: " << actual[i] << " vs " << expected[i];
    }
};

TEST_P(ForceSumTest, BulletGetsTheSumsItsOwnAccumulatorsWouldHold)
{
    Rigidbody& body = FreeBody("summed", 3.0f);
    // With a tilted body the products with its basis really round; an identity rotation would hide
    // a difference in how they are computed.
    body.MoveRotation(glm::angleAxis(0.7f, glm::normalize(Vector3(0.3f, 1.0f, -0.4f))));
    Seen seen{&body};
    // The last argument asks for the call before the tick instead of after it. Bullet keeps the
    // pointer to seen, so seen must outlive the frames run below.
    Physics().Detail().Dynamics().setInternalTickCallback(&BeforeTick, &seen, true);

    // This body joins no world and has no shape; it serves purely as a pair of accumulators. Its
    // own mass plays no part in them, so the per-mass cases below multiply by the engine body's
    // mass themselves.
    btRigidBody reference(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, nullptr));
    // Awkward numbers, so that any change of order or grouping rounds differently.
    const Vector3 vectors[] = {{1.3f, -7.1f, 0.37f}, {-0.011f, 9.81f, 2.9f}, {5.5f, 0.3f, -3.3f}};
    const Vector3 offsets[] = {{0.45f, -0.21f, 0.13f}, {-0.37f, 0.29f, -0.5f}, {0.1f, 0.49f, 0.33f}};
    for (int step = 0; step < 2; ++step) // the sums start again after each hand-over
    {
        // No world steps the reference, so nothing else would empty its sums between rounds.
        reference.clearForces();
        int n = 0;
        for (const ForceOp op : GetParam().ops)
        {
            const btRigidBody& rb = *body.State()->body;
            // The second round doubles the vectors, so sums left over from the first cannot pass
            // for new ones.
            const Vector3 v = vectors[n % 3] * static_cast<float>(1 + step);
            const Vector3 point = body.WorldCenterOfMass() + offsets[n % 3];
            // The arm is worked out from the world point again, not taken from offsets: adding the
            // centre and subtracting it rounds, and the bits must match.
            const btVector3 arm = PhysicsDetail::ToBt(point) - rb.getCenterOfMassPosition();
            const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
            // The counter moves on for operations that add no force as well, so the inputs depend
            // on the position in the sequence alone.
            ++n;
            switch (op)
            {
            case ForceOp::ForceAt:
                body.AddForceAtPosition(v, point, ForceMode::Force);
                reference.applyForce(PhysicsDetail::ToBt(v), arm);
                break;
            case ForceOp::AccelerationAt:
                body.AddForceAtPosition(v, point, ForceMode::Acceleration);
                // The mass goes into the vector before the cross product with the arm; scaling the
                // torque afterwards could round differently.
                reference.applyForce(PhysicsDetail::ToBt(v * body.Mass()), arm);
                break;
            case ForceOp::Central:
                body.AddForce(v, ForceMode::Force);
                reference.applyCentralForce(PhysicsDetail::ToBt(v));
                break;
            case ForceOp::CentralPerMass:
                body.AddForce(v, ForceMode::Acceleration);
                reference.applyCentralForce(PhysicsDetail::ToBt(v * body.Mass()));
                break;
            case ForceOp::Torque:
                body.AddTorque(v, ForceMode::Force);
                reference.applyTorque(PhysicsDetail::ToBt(v));
                break;
            case ForceOp::TorquePerMass:
                body.AddTorque(v, ForceMode::Acceleration);
                // An angular acceleration becomes a torque by turning it into the body's axes,
                // multiplying by the inertia along each, and turning the result back to world
                // axes.
                reference.applyTorque(basis *
                                      ((basis.transpose() * PhysicsDetail::ToBt(v)) * rb.getLocalInertia()));
                break;
            case ForceOp::Impulse:
                // The reference gets no call here: an impulse changes velocity at once and must
                // leave both sums as they were.
                body.AddForceAtPosition(v, point, ForceMode::Impulse);
                break;
            case ForceOp::FreezeY:
                body.SetFreezeRotation(false, true, false);
                // Bullet applies the angular factor while adding a torque. Torque summed before
                // the freeze therefore keeps its y part and later torque loses it; in the second
                // round the axis is frozen from the start.
                reference.setAngularFactor(btVector3(1, 0, 1));
                break;
            case ForceOp::KinematicBlink:
                // The reference is neither called nor cleared, so the force given while kinematic
                // must vanish while those summed before the switch survive it.
                body.SetKinematic(true);
                body.AddForce(v, ForceMode::Force);
                body.SetKinematic(false);
                break;
            case ForceOp::Reenable:
                body.SetEnabled(false);
                body.SetEnabled(true);
                // Gravity would count towards the total force Bullet holds, so it is turned off
                // again for the new body.
                body.SetUseGravity(false);
                reference.clearForces();
                break;
            }
        }
        // This one step hands over the sums and fires BeforeTick, which fills seen for the
        // comparisons.
        RunFrames(1);
        ExpectSameBits(seen.force, reference.getTotalForce(), "force");
        ExpectSameBits(seen.torque, reference.getTotalTorque(), "torque");
    }
}

// The special operations sit between ordinary forces, so that what was summed before them and what
// comes after are both put to the test.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ForceSumTest,
    ::testing::Values(
        ForceSumCase{"AtPoints",
                     {ForceOp::ForceAt, ForceOp::AccelerationAt, ForceOp::ForceAt, ForceOp::AccelerationAt}},
        ForceSumCase{"Mixed",
                     {ForceOp::Central, ForceOp::ForceAt, ForceOp::TorquePerMass, ForceOp::CentralPerMass,
                      ForceOp::Torque, ForceOp::Impulse, ForceOp::AccelerationAt}},
        ForceSumCase{
            "AxisFrozenBetween",
            {ForceOp::ForceAt, ForceOp::Torque, ForceOp::FreezeY, ForceOp::ForceAt, ForceOp::Torque}},
        ForceSumCase{"KinematicBetween",
                     {ForceOp::ForceAt, ForceOp::Central, ForceOp::KinematicBlink, ForceOp::AccelerationAt,
                      ForceOp::ForceAt, ForceOp::Torque}},
        ForceSumCase{"ReenabledBetween",
                     {ForceOp::ForceAt, ForceOp::Torque, ForceOp::Reenable, ForceOp::ForceAt,
                      ForceOp::AccelerationAt, ForceOp::Central}}),
    [](const ::testing::TestParamInfo<ForceSumCase>& info) { return std::string(info.param.name); });

// The step leaves out Bullet's damping of bodies that have none (it would scale by exactly 1);
// one given Bullet damping still takes it, and every body's bounds still cover its foreseen move.
TEST_F(RigidbodyDynamicsTest, OnlyABodyWithBulletDampingIsDampedByBullet)
{
    Rigidbody& plain = FreeBody("plain", 1.0f);
    Rigidbody& damped = FreeBody("damped", 1.0f, {5.0f, 10.0f, 0.0f});
    // This goes straight to the Bullet body and not through SetDrag, whose factor of 1 - drag * dt
    // follows a different formula.
    damped.State()->body->setDamping(0.5f, 0.25f);
    const Vector3 velocity(3.0f, -1.5f, 0.7f);
    const Vector3 spin(0.4f, 2.0f, -1.0f);
    for (Rigidbody* body : {&plain, &damped})
    {
        body->SetVelocity(velocity);
        body->SetAngularVelocity(spin);
    }
    const Vector3 start = damped.Position();
    RunFrames(1);
    const float dt = World().GetTime().fixedDeltaTime;
    // Exact equality is meant: with no gravity, drag or damping, not even a rounding error may
    // touch the velocity.
    EXPECT_EQ(plain.Velocity(), velocity);
    EXPECT_EQ(plain.AngularVelocity(), spin);
    // Bullet scales by (1 - damping) to the power dt, so one step keeps about 0.986 of the
    // velocity and 0.994 of the spin.
    EXPECT_EQ(damped.Velocity(), velocity * std::pow(0.5f, dt));
    EXPECT_EQ(damped.AngularVelocity(), spin * std::pow(0.75f, dt));
    // The move must use the velocity after damping, which shows that damping comes before
    // integration.
    EXPECT_NEAR(glm::length(damped.Position() - start - damped.Velocity() * dt), 0.0f, 1e-5f);
    // The step's bounds cover where the body was and where it was foreseen to go.
    const btBroadphaseProxy& proxy = *plain.State()->body->getBroadphaseHandle();
    // The box starts at x = 0 and moves 3 * 0.02 = 0.06, so its bounds must reach from -0.5 to at
    // least 0.56. The last check makes sure the body moved far enough for the upper bound to mean
    // something.
    EXPECT_LE(proxy.m_aabbMin.x(), 0.0f - 0.5f);
    EXPECT_GE(proxy.m_aabbMax.x(), plain.Position().x + 0.5f);
    EXPECT_GT(plain.Position().x, 0.05f);
}

TEST_F(RigidbodyDynamicsTest, KinematicBodyFollowsItsTransformAndSwitchesAtRunTime)
{
    // Made with Box and not FreeBody, so gravity stays on and would pull the body down if the
    // kinematic switch failed.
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
    // Ten steps of gravity give about -1.96 in velocity and a drop of roughly 0.22, well past both
    // limits.
    EXPECT_LT(object.GetTransform().Position().y, 9.9f);
    EXPECT_LT(body.Velocity().y, -1.0f);

    body.SetKinematic(true);
    const float heldAt = object.GetTransform().Position().y;
    RunFrames(5);
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, heldAt);
    // The falling speed must not outlive the switch back to kinematic.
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
    // The fall of 2 takes about 0.64 s, so 100 steps, or 2 s, leave the crate time to settle. The
    // deck's top is at 0.5, which puts the crate's centre at 1.
    RunFrames(100);
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f) << "resting on the deck";
    EXPECT_EQ(deck.Velocity(), Vector3(0.0f));

    RaycastHit hit;
    // At x and z of 2.5 the ray passes beside the crate, which covers about 0.5 either way, and
    // still meets the deck, which covers 3.
    ASSERT_TRUE(Physics::Raycast({{2.5f, 10.0f, 2.5f}, {0.0f, -1.0f, 0.0f}}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "platform");

    // One step's move after a long rest: 0.1 in a 0.02 s step.
    platform.GetTransform().SetPosition({0.1f, 0.0f, 0.0f});
    RunFrames(1);
    EXPECT_NEAR(deck.Velocity().x, 5.0f, 1e-3f);
    // A step without a move must bring the velocity back to zero; a stale one would keep pushing
    // what rests on the deck.
    RunFrames(1);
    EXPECT_EQ(deck.Velocity(), Vector3(0.0f));

    // Lifted step by step, it carries the crate up.
    for (int i = 1; i <= 25; ++i)
    {
        // 25 lifts of 0.04 raise the deck by 1 at 2 units per second, so the crate should end near
        // 2. x stays at 0.1 to avoid a sideways move.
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
    // Read before any frame runs, so MovePosition has to write the Transform at once.
    EXPECT_EQ(object.GetTransform().Position(), Vector3(7.0f, 20.0f, -3.0f));
    EXPECT_NEAR(body.Position().x, 7.0f, 1e-5f);
    const Quaternion turned = EulerDegrees(0.0f, 90.0f, 0.0f);
    body.MoveRotation(turned);
    RunFrames(1);
    // Two unit quaternions have a dot product of 1 when they are equal. Height is not compared
    // here, because gravity is on and the body has begun to fall.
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
    // No frame runs in between: both counts must drop as soon as the object is deactivated.
    EXPECT_EQ(Physics().BodyCount(), 0);
    EXPECT_EQ(Physics().ColliderCount(), 0);
    object.GetTransform().SetPosition({4.0f, 50.0f, 0.0f});
    RunFrames(5);
    // While inactive the object belongs to the caller, and five steps must not write an old pose
    // over the new position.
    EXPECT_EQ(object.GetTransform().Position(), Vector3(4.0f, 50.0f, 0.0f));

    object.SetActive(true);
    EXPECT_EQ(Physics().BodyCount(), 1);
    EXPECT_EQ(body.Velocity(), Vector3(0.0f)); // a fresh body
    RunFrames(1);
    EXPECT_NEAR(object.GetTransform().Position().x, 4.0f, 1e-4f);
    // One step from rest drops the body by 9.81 * 0.02 * 0.02, about 0.004, so it has to lie just
    // under 50.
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
    // Bullet places a body by its centre of mass, so Position() must give back the object's own
    // origin at 0 and not the 2 of the collider's centre.
    EXPECT_NEAR(body.Position().x, 0.0f, 1e-5f);
    body.SetCenterOfMass({-1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(body.WorldCenterOfMass().x, -1.0f, 1e-4f);
    // Moving the centre of mass must not shift the object itself.
    EXPECT_NEAR(object.GetTransform().Position().x, 0.0f, 1e-5f);
}

} // namespace
