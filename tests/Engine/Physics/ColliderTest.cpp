/*
 * Checks collider bounds, contacts and body attachment in a running physics world. The tests build
 * small scenes, then change a scale, a size or the hierarchy and read the effect back through the
 * collider or a contact recorder.
 */
#include "Engine/Physics/Collider.h"

#include "tests/Engine/Physics/PhysicsTestSupport.h"

using namespace Engine;

namespace
{

class ColliderTest : public Testing::PhysicsTest
{
};

TEST_F(ColliderTest, BoundsAndClosestPointFollowShapeCentreAndScale)
{
    GameObject& object = GameObject::Create("scaled");
    object.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    object.GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
    auto& box = object.AddComponent<BoxCollider>(Vector3(1.0f));
    box.SetCenter({1.0f, 0.0f, 0.0f}); // local: two world units along x
    Vector3 min, max;
    // The world centre is 10 + 1 * 2 = 12 and the half width 0.5 * 2 = 1, so x runs from 11 to 13.
    // The y axis is unscaled and reaches 0.5.
    box.GetBounds(min, max);
    EXPECT_NEAR(min.x, 11.0f, 1e-3f);
    EXPECT_NEAR(max.x, 13.0f, 1e-3f);
    EXPECT_NEAR(max.y, 0.5f, 1e-3f);

    const Vector3 outside = box.ClosestPoint({20.0f, 0.0f, 0.0f});
    EXPECT_NEAR(outside.x, 13.0f, 1e-2f);
    const Vector3 inside{12.0f, 0.1f, 0.0f};
    // A point already inside comes back exactly as given instead of being pushed out to the
    // surface.
    EXPECT_EQ(box.ClosestPoint(inside), inside);

    auto& ball = GameObject::Create("ball").AddComponent<SphereCollider>(1.0f);
    EXPECT_NEAR(ball.ClosestPoint({0.0f, 3.0f, 0.0f}).y, 1.0f, 1e-2f);
}

TEST_F(ColliderTest, ResizingAColliderKeepsItsContactGoing)
{
    Floor();
    GameObject& box = Box("box", {0.0f, 0.5f, 0.0f});
    auto& recorder = box.AddComponent<Testing::ContactRecorder>();
    RunFrames(10);
    box.GetComponent<BoxCollider>()->SetSize({1.0f, 1.2f, 1.0f});
    RunFrames(20);
    // One enter and no exit over all 30 frames means the resize did not end the contact and start
    // a new one.
    EXPECT_EQ(recorder.Count("CollisionEnter"), 1);
    EXPECT_EQ(recorder.Count("CollisionExit"), 0);
    // A box 1.2 high resting on the floor has its centre at 0.6.
    EXPECT_NEAR(box.GetTransform().Position().y, 0.6f, 0.05f);
}

TEST_F(ColliderTest, CollidersJoinTheNearestBodyAndFallBackWhenItGoes)
{
    GameObject& ship = GameObject::Create("ship");
    ship.AddComponent<Rigidbody>().SetUseGravity(false);
    GameObject& mast = GameObject::Create("mast", &ship.GetTransform());
    auto& mastCollider = mast.AddComponent<CapsuleCollider>(0.2f, 3.0f);
    GameObject& boat = GameObject::Create("boat", &ship.GetTransform());
    auto& boatBody = boat.AddComponent<Rigidbody>();
    GameObject& oar = GameObject::Create("oar", &boat.GetTransform());
    auto& oarCollider =
        oar.AddComponent<MeshCollider>(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(mastCollider.AttachedRigidbody(), ship.GetComponent<Rigidbody>());
    EXPECT_EQ(oarCollider.AttachedRigidbody(), &boatBody);

    // Losing the nearest body hands the collider on to the next one up the hierarchy, and losing
    // that one leaves it without a body.
    DestroyImmediate(boatBody);
    EXPECT_EQ(oarCollider.AttachedRigidbody(), ship.GetComponent<Rigidbody>());
    DestroyImmediate(*ship.GetComponent<Rigidbody>());
    EXPECT_EQ(oarCollider.AttachedRigidbody(), nullptr); // static now
    EXPECT_EQ(Physics().ColliderCount(), 2);
    RunFrames(2);
}

} // namespace
