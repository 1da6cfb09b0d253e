#include "Engine/Physics/PhysicsDetail.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace Engine;
using Engine::PhysicsDetail::Compose;
using Engine::PhysicsDetail::PoseOf;
using Engine::PhysicsDetail::SameLanes;

namespace
{

// Every lane of a Bullet vector, the unused fourth included: Bullet keeps it at zero.
void ExpectSameLanes(const btVector3& actual, const btVector3& expected, const char* what, int row)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(std::bit_cast<uint32_t>(actual.m_floats[lane]),
                  std::bit_cast<uint32_t>(expected.m_floats[lane]))
            << what << " " << row << ", lane " << lane << ": " << actual.m_floats[lane] << " vs "
            << expected.m_floats[lane];
}

// Compose must give Bullet's own product bit for bit: a trigger or passenger placed by either
// must be where the other would put it, or a replayed match would not be the one played.
void ExpectBulletsProduct(const btTransform& a, const btTransform& b)
{
    const btTransform expected = a * b;
    const btTransform actual = Compose(a, b);
    for (int row = 0; row < 3; ++row)
        ExpectSameLanes(actual.getBasis()[row], expected.getBasis()[row], "basis row", row);
    ExpectSameLanes(actual.getOrigin(), expected.getOrigin(), "origin", 0);
}

btTransform Pose(const btQuaternion& rotation, const btVector3& origin)
{
    return btTransform(rotation, origin);
}

TEST(PhysicsDetailTest, ComposeIsBulletsProductBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    btTransform sheared;
    sheared.setBasis(btMatrix3x3(2.0f, -0.5f, 1e-3f, 0.0f, -0.0f, 3.0f, 1e30f, -7.0f, 0.25f));
    sheared.setOrigin(btVector3(1e-38f, -4.0f, 9.5f));
    btTransform huge;
    huge.setBasis(btMatrix3x3(inf, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    huge.setOrigin(btVector3(0.0f, inf, tiny));
    const std::vector<btTransform> poses = {
        btTransform::getIdentity(),
        Pose(btQuaternion(btVector3(0, 1, 0), 3.14159265f), btVector3(-0.0f, 0.0f, -0.0f)), // a half turn
        Pose(btQuaternion(btVector3(0.3f, 1.0f, -0.4f), 0.7f), btVector3(120.5f, -3.25f, 88.0f)),
        Pose(btQuaternion(btVector3(-1.0f, 1e-3f, 0.2f), -2.9f), btVector3(tiny, -tiny, 1e-30f)),
        sheared, // not a rotation: every product counts
        huge,    // infinities make NaNs wherever a lane multiplies one by zero
    };
    for (const btTransform& a : poses)
        for (const btTransform& b : poses)
            ExpectBulletsProduct(a, b);

    // Everyday poses (a ship and its trigger, a hull and its passenger), where any change of
    // order or grouping shows in the last bits.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> reach(-500.0f, 500.0f);
    const auto randomPose = [&]
    {
        const btVector3 axis(unit(random), unit(random) + 1.5f, unit(random));
        return Pose(btQuaternion(axis.normalized(), unit(random) * 3.2f),
                    btVector3(reach(random), unit(random) * 5.0f, reach(random)));
    };
    for (int i = 0; i < 2000; ++i)
        ExpectBulletsProduct(randomPose(), randomPose());
}

// Poses bounds are tried at: special ones and everyday ones, where a change of order or
// grouping of any sum shows in the last bits.
std::vector<btTransform> BoundsPoses(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> reach(-800.0f, 800.0f);
    btTransform sheared; // not a rotation: every product of the basis counts
    sheared.setBasis(btMatrix3x3(2.0f, -0.5f, 1e-3f, 0.0f, -0.0f, 3.0f, 1.5f, -7.0f, 0.25f));
    sheared.setOrigin(btVector3(1e-38f, -4.0f, 9.5f));
    std::vector<btTransform> poses = {
        btTransform::getIdentity(),
        btTransform(btQuaternion(btVector3(0, 1, 0), 3.14159265f), btVector3(-0.0f, 1e-38f, 0.0f)),
        btTransform(btQuaternion(btVector3(1, 0, 0), -1.5707964f), btVector3(1e4f, -2.5f, -1e4f)),
        sheared,
    };
    for (int i = 0; i < count; ++i)
        poses.emplace_back(
            btQuaternion(btVector3(unit(random), unit(random) + 1.5f, unit(random)).normalized(),
                         unit(random) * 3.2f),
            btVector3(reach(random), unit(random) * 4.0f, reach(random)));
    return poses;
}

// The shapes the engine gives its objects' own boxes: boxes, spheres and compounds of them
// (a ship's hull and fittings), each with margins of its own.
std::vector<std::unique_ptr<btCollisionShape>> BoundsShapes()
{
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    const auto box = [](const btVector3& half, float margin)
    {
        auto shape = std::make_unique<btBoxShape>(half);
        shape->setMargin(margin);
        return shape;
    };
    shapes.push_back(box({0.5f, 0.5f, 0.5f}, 0.04f)); // Bullet's default margin
    shapes.push_back(box({12.0f, 0.25f, 3.5f}, 0.01f));
    shapes.push_back(box({0.3f, 2.0f, 0.0f}, 0.0f)); // flat, no margin
    shapes.push_back(box({1e-3f, 7.0f, 1e3f}, 0.5f));
    shapes.push_back(box({0.0f, 0.0f, 0.0f}, 0.0f)); // a point
    shapes.push_back(std::make_unique<btSphereShape>(2.0f));
    auto scaled = std::make_unique<btSphereShape>(0.35f);
    scaled->setLocalScaling(btVector3(3.0f, 1.0f, 1.0f)); // a radius of its scale times its own
    shapes.push_back(std::move(scaled));
    // Compounds as the engine builds them: a tree of children at poses of their own, off the
    // body's centre, rebuilt by taking every child off and adding them again.
    static btBoxShape hull(btVector3(0.9f, 0.4f, 2.1f));
    static btBoxShape mast(btVector3(0.1f, 1.5f, 0.1f));
    static btSphereShape float_(0.6f);
    auto ship = std::make_unique<btCompoundShape>(true, 0);
    ship->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.15f, 0.3f)), &hull);
    ship->addChildShape(btTransform(btQuaternion(btVector3(0, 0, 1), 0.2f), btVector3(0.1f, 1.2f, -0.4f)),
                        &mast);
    shapes.push_back(std::move(ship));
    auto rebuilt = std::make_unique<btCompoundShape>(true, 0);
    rebuilt->addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(3.0f, 0.0f, 1.0f)),
                           &hull);
    rebuilt->addChildShape(btTransform::getIdentity(), &float_);
    rebuilt->removeChildShapeByIndex(1);
    rebuilt->removeChildShapeByIndex(0);
    rebuilt->addChildShape(
        btTransform(btQuaternion(btVector3(1, 1, 0), -0.4f), btVector3(-2.0f, 0.5f, 0.25f)), &float_);
    rebuilt->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(1.0f, -1e-3f, 7.0f)), &mast);
    rebuilt->setMargin(0.07f);
    shapes.push_back(std::move(rebuilt));
    auto empty = std::make_unique<btCompoundShape>(true, 0); // a body whose colliders all left
    empty->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(5.0f, 5.0f, 5.0f)), &hull);
    empty->removeChildShapeByIndex(0);
    shapes.push_back(std::move(empty));
    return shapes;
}

// An object's broadphase box must be the one Bullet's world would give it (its shape's box,
// widened by the contact breaking distance, a simulated body's joined with the box where it
// was), or pairs would begin a step apart and a replayed match would not be the one played.
// Bullet's own update writes the box Bullet's tree broadphase keeps as it was given.
TEST(PhysicsDetailTest, WorldBoundsAreBulletsOwnUpdateBitForBit)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    const std::vector<std::unique_ptr<btCollisionShape>> shapes = BoundsShapes();
    const std::vector<btTransform> poses = BoundsPoses(11, 120);
    std::vector<btTransform> before = BoundsPoses(12, 120);
    // Where it was differs only in the signs of zeros: a -0 is no lower than a 0 there.
    before[0].setOrigin(btVector3(-0.0f, -0.0f, -0.0f));
    enum class Kind
    {
        Simulated,
        Kinematic,
        Collider,
    };
    const float defaultThreshold = gContactBreakingThreshold;
    for (const auto& shape : shapes)
        for (const Kind kind : {Kind::Simulated, Kind::Kinematic, Kind::Collider})
        {
            std::unique_ptr<btCollisionObject> object;
            if (kind == Kind::Collider)
            {
                object = std::make_unique<btCollisionObject>();
                object->setCollisionFlags(0); // moved by its owner, as no static object is
            }
            else
                object = std::make_unique<btRigidBody>(kind == Kind::Simulated ? 1.0f : 0.0f, nullptr,
                                                       shape.get());
            object->setCollisionShape(shape.get());
            if (kind == Kind::Kinematic)
                object->setCollisionFlags(
                    (object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT);
            world.addCollisionObject(object.get());
            for (const float threshold : {defaultThreshold, 0.0f, 0.35f})
                for (const bool continuous : {true, false})
                {
                    gContactBreakingThreshold = threshold;
                    world.getDispatchInfo().m_useContinuous = continuous;
                    for (size_t i = 0; i < poses.size(); ++i)
                    {
                        object->setWorldTransform(poses[i]);
                        object->setInterpolationWorldTransform(before[i]);
                        world.updateSingleAabb(object.get());
                        btVector3 min(9, 9, 9);
                        btVector3 max(9, 9, 9);
                        ASSERT_TRUE(
                            Engine::PhysicsDetail::WorldBounds(*object, threshold, continuous, min, max));
                        SCOPED_TRACE(testing::Message()
                                     << "shape type " << shape->getShapeType() << ", kind "
                                     << static_cast<int>(kind) << ", threshold " << threshold
                                     << ", continuous " << continuous << ", pose " << i);
                        ExpectSameLanes(min, object->getBroadphaseHandle()->m_aabbMin, "min", 0);
                        ExpectSameLanes(max, object->getBroadphaseHandle()->m_aabbMax, "max", 0);
                    }
                }
            gContactBreakingThreshold = defaultThreshold;
            world.getDispatchInfo().m_useContinuous = true;
            world.removeCollisionObject(object.get());
        }
    // Other shapes are left to Bullet.
    btCapsuleShape capsule(0.5f, 2.0f);
    btCollisionObject other;
    other.setCollisionShape(&capsule);
    btVector3 min;
    btVector3 max;
    EXPECT_FALSE(Engine::PhysicsDetail::WorldBounds(other, 0.02f, true, min, max));
}

class BoundsInTheWorldTest : public Testing::PhysicsTest
{
};

// In the world, after every step, a falling, turning ship of two colliders, its box and sphere
// triggers, a one-box body and a moved kinematic dock all get from the world's bounds update
// the boxes Bullet's own update gives them (run after it on each, it must change nothing).
TEST_F(BoundsInTheWorldTest, MovedObjectsGetBulletsBoxesEveryStep)
{
    GameObject& ship = Box("ship", {0.0f, 20.0f, 0.0f});
    Body(ship).SetAngularVelocity({0.4f, 1.3f, -0.2f});
    GameObject& mast = GameObject::Create("mast", &ship.GetTransform());
    mast.GetTransform().SetLocalPosition({0.2f, 1.5f, -0.5f});
    mast.GetTransform().SetLocalRotation(EulerDegrees(0, 0, 12));
    mast.AddComponent<BoxCollider>(Vector3(0.2f, 2.0f, 0.2f));
    GameObject& zone = GameObject::Create("zone", &ship.GetTransform());
    zone.GetTransform().SetLocalPosition({1.5f, 0.25f, -2.0f});
    zone.GetTransform().SetLocalRotation(EulerDegrees(10, 30, 0));
    zone.AddComponent<BoxCollider>(Vector3(3.0f, 0.5f, 1.25f)).SetTrigger(true);
    GameObject& ring = GameObject::Create("ring", &ship.GetTransform());
    ring.AddComponent<SphereCollider>(2.0f).SetTrigger(true);
    GameObject& skiff = Box("skiff", {30.0f, 10.0f, 0.0f}, {0.8f, 0.4f, 1.4f});
    Body(skiff).SetAngularVelocity({-0.7f, 0.2f, 0.9f});
    GameObject& dock = Box("dock", {-30.0f, 0.0f, 0.0f});
    Body(dock).SetKinematic(true);
    GameObject& pier = GameObject::Create("pier", &dock.GetTransform());
    pier.GetTransform().SetLocalPosition({0.0f, 0.0f, 3.0f});
    pier.AddComponent<BoxCollider>(Vector3(1.0f, 0.5f, 4.0f));

    const auto own = [](GameObject& object) -> btCollisionObject&
    {
        if (auto* body = object.GetComponent<Rigidbody>())
            return *body->State()->body;
        return *object.GetComponent<Collider>()->State()->object;
    };
    ASSERT_EQ(own(ship).getCollisionShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    ASSERT_EQ(own(skiff).getCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
    ASSERT_EQ(own(dock).getCollisionShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    for (int step = 0; step < 20; ++step)
    {
        dock.GetTransform().SetPositionAndRotation({-30.0f, 0.1f * static_cast<float>(step), 0.0f},
                                                   EulerDegrees(0.0f, 3.0f * static_cast<float>(step), 0.0f));
        RunFrames(1);
        // The step moved the bodies after their boxes were made: made again where they are now.
        btDiscreteDynamicsWorld& dynamics = Physics().Detail().Dynamics();
        dynamics.updateAabbs();
        for (GameObject* object : {&ship, &zone, &ring, &skiff, &dock})
        {
            btCollisionObject& bullet = own(*object);
            const btVector3 min = bullet.getBroadphaseHandle()->m_aabbMin;
            const btVector3 max = bullet.getBroadphaseHandle()->m_aabbMax;
            dynamics.updateSingleAabb(&bullet);
            SCOPED_TRACE(testing::Message() << object->Name() << ", frame " << step);
            ExpectSameLanes(min, bullet.getBroadphaseHandle()->m_aabbMin, "min", 0);
            ExpectSameLanes(max, bullet.getBroadphaseHandle()->m_aabbMax, "max", 0);
        }
    }
    EXPECT_LT(ship.GetTransform().Position().y, 19.5f); // it did fall
}

// A moved kinematic body's velocity must be the one Bullet's own step gives it (a dock rocks
// every frame, and what it pushes moves by it): the same bits as btRigidBody's
// saveKinematicState over poses a step apart, far apart, half a turn apart (the other branch
// of Bullet's rotation), not moved at all, and bases that are not rotations (a scaled and a
// mirrored one, where the inverse is not the transpose).
TEST(PhysicsDetailTest, KinematicVelocityIsBulletsBitForBit)
{
    btSphereShape shape(1.0f);
    btRigidBody body(0.0f, nullptr, &shape);
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    std::vector<std::pair<btTransform, btTransform>> moves;
    const std::vector<btTransform> poses = BoundsPoses(21, 300);
    const std::vector<btTransform> others = BoundsPoses(22, 300);
    for (size_t i = 0; i < poses.size(); ++i)
    {
        moves.emplace_back(poses[i], others[i]);
        moves.emplace_back(poses[i], poses[i]);
        // A step's rocking: a small turn and move.
        btTransform next = poses[i];
        next.setRotation(
            btQuaternion(btVector3(0.2f, 1.0f, 0.1f).normalized(), 0.01f * static_cast<float>(i % 7)) *
            poses[i].getRotation());
        next.setOrigin(poses[i].getOrigin() + btVector3(0.01f, -0.002f, 0.0f));
        moves.emplace_back(poses[i], next);
        moves.emplace_back(poses[i],
                           btTransform(btQuaternion(btVector3(0, 1, 0), 3.14159265f) * poses[i].getRotation(),
                                       poses[i].getOrigin()));
    }
    btTransform mirrored = btTransform::getIdentity();
    mirrored.setBasis(btMatrix3x3(-1.0f, 0.0f, 0.0f, 0.0f, 0.8f, 0.6f, 0.0f, -0.6f, 0.8f));
    btTransform scaled = btTransform::getIdentity();
    scaled.setBasis(btMatrix3x3(2.0f, 0.1f, 0.0f, -0.3f, 1.5f, 0.2f, 0.0f, 0.4f, 0.5f));
    moves.emplace_back(mirrored, poses[5]);
    moves.emplace_back(poses[6], scaled);
    moves.emplace_back(scaled, mirrored);
    for (const float dt : {0.02f, 1.0f / 60.0f})
        for (size_t i = 0; i < moves.size(); ++i)
        {
            body.setInterpolationWorldTransform(moves[i].first);
            body.setWorldTransform(moves[i].second);
            body.saveKinematicState(dt);
            btVector3 linear(9, 9, 9);
            btVector3 angular(9, 9, 9);
            Engine::PhysicsDetail::KinematicVelocity(moves[i].first, moves[i].second, dt, linear, angular);
            SCOPED_TRACE(testing::Message() << "move " << i << ", step " << dt);
            ExpectSameLanes(linear, body.getLinearVelocity(), "linear", 0);
            ExpectSameLanes(angular, body.getAngularVelocity(), "angular", 0);
        }
}

// A pose is unmoved only when every lane is as Bullet's == has it: one changed lane, any of
// the sixteen, tells a moved one; a signed zero does not, a NaN always does.
TEST(PhysicsDetailTest, SameLanesIsBulletsEqualityOfEveryLane)
{
    const btTransform pose(btQuaternion(btVector3(0.3f, 1.0f, -0.4f), 0.7f), btVector3(12.5f, -0.0f, 3.0f));
    const auto bullets = [](const btTransform& a, const btTransform& b)
    {
        return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
               a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
    };
    struct Change
    {
        float value;
        bool same;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int vector = 0; vector < 4; ++vector)
        for (int lane = 0; lane < 4; ++lane)
        {
            const float old =
                vector < 3 ? pose.getBasis()[vector].m_floats[lane] : pose.getOrigin().m_floats[lane];
            for (const Change& change :
                 {Change{old, true}, Change{std::nextafter(old, 2.0f), false},
                  Change{old == 0.0f ? -old : old * 2.0f, old == 0.0f}, Change{nan, false}})
            {
                btTransform moved = pose;
                (vector < 3 ? moved.getBasis()[vector] : moved.getOrigin()).m_floats[lane] = change.value;
                EXPECT_EQ(SameLanes(moved, pose), change.same) << "vector " << vector << ", lane " << lane;
                EXPECT_EQ(SameLanes(pose, moved), change.same) << "vector " << vector << ", lane " << lane;
                EXPECT_EQ(SameLanes(moved, pose), bullets(moved, pose))
                    << "vector " << vector << ", lane " << lane;
            }
        }
}

class PoseOfTest : public Testing::WorldTest
{
};

void ExpectSameBits(const float* actual, const float* expected, int count, const char* what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
            << what << " component " << i << ": " << actual[i] << " vs " << expected[i];
}

// A body's frame is its transform's world pose, bit for bit as the transform tells it: the
// point walked up through every parent, the rotations multiplied from the root down. Moves
// anywhere in the chain (after the kept poses were read) must show at every depth below.
TEST_F(PoseOfTest, PoseIsTheTransformsOwnAtEveryDepthAfterEachMove)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto turn = [&]
    { return EulerDegrees(unit(random) * 40.0f, unit(random) * 180.0f, unit(random) * 40.0f); };
    std::vector<Transform*> chain{&GameObject::Create("root").GetTransform()};
    for (int depth = 1; depth <= 5; ++depth)
        chain.push_back(&GameObject::Create("level", chain.back()).GetTransform());
    for (Transform* t : chain)
    {
        t->SetLocalPosition({unit(random) * 50.0f, unit(random), unit(random) * 50.0f});
        t->SetLocalRotation(turn());
        t->SetLocalScale({1.0f + unit(random) * 0.5f, 1.5f, 0.75f});
    }
    for (int move = 0; move < 12; ++move)
    {
        Transform& moved = *chain[move % chain.size()];
        if (move % 2)
            moved.SetLocalRotation(turn());
        else
            moved.SetLocalPosition(moved.LocalPosition() + Vector3(unit(random), 0.0f, unit(random)));
        for (size_t depth = 0; depth < chain.size(); ++depth)
        {
            SCOPED_TRACE(testing::Message() << "move " << move << ", depth " << depth);
            const Transform& t = *chain[depth];
            const Vector3 position =
                t.Parent() ? t.Parent()->TransformPoint(t.LocalPosition()) : t.LocalPosition();
            Quaternion rotation = chain[0]->LocalRotation();
            for (size_t level = 1; level <= depth; ++level)
                rotation = rotation * chain[level]->LocalRotation();
            const PhysicsDetail::WorldPose pose = PoseOf(t);
            ExpectSameBits(&pose.position.x, &position.x, 3, "position");
            ExpectSameBits(&pose.rotation.x, &rotation.x, 4, "rotation");
        }
    }
}

} // namespace
