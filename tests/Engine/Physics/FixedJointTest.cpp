#include "Engine/Physics/FixedJoint.h"

#include "tests/Engine/Physics/PhysicsTestSupport.h"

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

    Destroy(joint);
    RunFrames(1);
    EXPECT_EQ(Physics().JointCount(), 0);
    RunFrames(25);
    EXPECT_LT(box.GetTransform().Position().y, 9.0f);
}

TEST_F(FixedJointTest, JointedBodyFollowsItsConnectedBodyAndGoesFreeWhenItIsDestroyed)
{
    GameObject& ship = Box("ship", {0.0f, 10.0f, 0.0f}, Vector3(2.0f));
    Body(ship).SetKinematic(true);
    GameObject& bomb = Box("bomb", {0.0f, 10.0f, 1.5f}, Vector3(1.0f));
    bomb.AddComponent<FixedJoint>().SetConnectedBody(&Body(ship));
    auto& onBomb = bomb.AddComponent<Testing::ContactRecorder>();
    for (int i = 1; i <= 20; ++i)
    {
        ship.GetTransform().SetPosition({0.1f * i, 10.0f, 0.0f});
        RunFrames(1);
    }
    RunFrames(5);
    EXPECT_NEAR(bomb.GetTransform().Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(bomb.GetTransform().Position().z, 1.5f, 0.05f);
    EXPECT_NEAR(bomb.GetTransform().Position().y, 10.0f, 0.05f);
    EXPECT_EQ(onBomb.Count("CollisionEnter"), 0); // the joined bodies touch but do not collide

    DestroyImmediate(ship);
    EXPECT_EQ(Physics().JointCount(), 0);
    RunFrames(25);
    EXPECT_LT(bomb.GetTransform().Position().y, 9.0f);
}

TEST_F(FixedJointTest, JointWaitsForItsBodyAndReconnectsAfterReactivation)
{
    GameObject& box = GameObject::Create("late");
    box.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    box.AddComponent<FixedJoint>(); // before the body exists
    EXPECT_EQ(Physics().JointCount(), 0);
    box.AddComponent<BoxCollider>();
    box.AddComponent<Rigidbody>();
    EXPECT_EQ(Physics().JointCount(), 1);
    box.SetActive(false);
    EXPECT_EQ(Physics().JointCount(), 0);
    box.SetActive(true);
    EXPECT_EQ(Physics().JointCount(), 1);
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
    EXPECT_FALSE(alive);
    EXPECT_EQ(Physics().JointCount(), 0);
}

} // namespace
