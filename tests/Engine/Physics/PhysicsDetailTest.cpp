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
#include <random>
#include <vector>

using namespace Engine;
using Engine::PhysicsDetail::BoxBounds;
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

// A box trigger's broadphase box must be the one Bullet's world would give it (the shape's box,
// widened by the contact breaking distance), or pairs would begin a step apart.
TEST(PhysicsDetailTest, BoxBoundsAreBulletsBitForBit)
{
    struct Box
    {
        btVector3 half;
        float margin;
    };
    const std::vector<Box> boxes = {
        {{0.5f, 0.5f, 0.5f}, 0.04f}, // Bullet's default margin
        {{12.0f, 0.25f, 3.5f}, 0.01f},
        {{0.3f, 2.0f, 0.0f}, 0.0f}, // flat, no margin
        {{1e-3f, 7.0f, 1e4f}, 0.5f},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> reach(-800.0f, 800.0f);
    std::vector<btTransform> poses = {
        btTransform::getIdentity(),
        btTransform(btQuaternion(btVector3(0, 1, 0), 3.14159265f), btVector3(-0.0f, 1e-38f, 0.0f)),
        btTransform(btQuaternion(btVector3(1, 0, 0), -1.5707964f), btVector3(1e6f, -2.5f, -1e6f)),
    };
    for (int i = 0; i < 500; ++i)
        poses.emplace_back(
            btQuaternion(btVector3(unit(random), unit(random) + 1.5f, unit(random)).normalized(),
                         unit(random) * 3.2f),
            btVector3(reach(random), unit(random) * 4.0f, reach(random)));
    for (const Box& box : boxes)
    {
        btBoxShape shape(box.half);
        shape.setMargin(box.margin);
        for (const float threshold : {0.02f, 0.0f, 0.35f})
            for (const btTransform& pose : poses)
            {
                btVector3 expectedMin;
                btVector3 expectedMax;
                shape.getAabb(pose, expectedMin, expectedMax);
                const btVector3 widen(threshold, threshold, threshold);
                expectedMin -= widen;
                expectedMax += widen;
                btVector3 min(9, 9, 9);
                btVector3 max(9, 9, 9);
                BoxBounds(shape, pose, threshold, min, max);
                SCOPED_TRACE(testing::Message() << "half " << box.half.x() << ", margin " << box.margin
                                                << ", threshold " << threshold);
                ExpectSameLanes(min, expectedMin, "min", 0);
                ExpectSameLanes(max, expectedMax, "max", 0);
            }
    }
}

class BoxTriggerBoundsTest : public Testing::PhysicsTest
{
};

// In the world, a box trigger carried by a falling, turning body gets the box Bullet's own
// update would give it after every step; a sphere trigger beside it still takes Bullet's.
TEST_F(BoxTriggerBoundsTest, MovedTriggersGetBulletsBoxesEveryStep)
{
    GameObject& ship = Box("ship", {0.0f, 20.0f, 0.0f});
    Body(ship).SetAngularVelocity({0.4f, 1.3f, -0.2f});
    GameObject& zone = GameObject::Create("zone", &ship.GetTransform());
    zone.GetTransform().SetLocalPosition({1.5f, 0.25f, -2.0f});
    zone.GetTransform().SetLocalRotation(EulerDegrees(10, 30, 0));
    zone.AddComponent<BoxCollider>(Vector3(3.0f, 0.5f, 1.25f)).SetTrigger(true);
    GameObject& ring = GameObject::Create("ring", &ship.GetTransform());
    ring.AddComponent<SphereCollider>(2.0f).SetTrigger(true);
    for (int step = 0; step < 20; ++step)
    {
        RunFrames(1);
        for (GameObject* object : {&zone, &ring})
        {
            const btCollisionObject& own = *object->GetComponent<Collider>()->State()->object;
            btVector3 min;
            btVector3 max;
            own.getCollisionShape()->getAabb(own.getWorldTransform(), min, max);
            const btVector3 widen(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
            min -= widen;
            max += widen;
            SCOPED_TRACE(testing::Message() << object->Name() << ", frame " << step);
            ExpectSameLanes(own.getBroadphaseHandle()->m_aabbMin, min, "min", 0);
            ExpectSameLanes(own.getBroadphaseHandle()->m_aabbMax, max, "max", 0);
        }
    }
    EXPECT_LT(ship.GetTransform().Position().y, 19.5f); // it did fall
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
