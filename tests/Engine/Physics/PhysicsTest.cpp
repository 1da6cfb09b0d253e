/*
 * Checks scene queries against a fixed row of unit boxes along +z, and plane raycasts against a
 * small table of rays. The fixture builds the row afresh before a test runs, so expected distances
 * follow from a box's centre minus half its size. Queries are repeated with different layer masks,
 * lengths and trigger settings, and the trigger box must stay out of the results unless Collide is
 * passed.
 */
#include "Engine/Physics/Physics.h"

#include "tests/Engine/Physics/PhysicsTestSupport.h"

#include <algorithm>
#include <array>
#include <set>

using namespace Engine;

namespace
{

class PhysicsQueryTest : public Testing::PhysicsTest
{
protected:
    // Three boxes in a row along +z: near (layer 0), middle (layer 8), far (layer 0), and a
    // trigger volume in front of them all.
    void SetUp() override
    {
        Box("near", {0.0f, 0.0f, 5.0f}, Vector3(1.0f), 0.0f);
        // The default mass of 1 gives this box a Rigidbody; the other three pass 0 and stay
        // static. Gravity is turned off below so that it holds its place in the row.
        Box("middle", {0.0f, 0.0f, 10.0f}, Vector3(1.0f)).SetLayer(8);
        Body(*World().Find("middle")).SetUseGravity(false);
        Box("far", {0.0f, 0.0f, 15.0f}, Vector3(1.0f), 0.0f);
        Box("zone", {0.0f, 0.0f, 2.0f}, Vector3(1.0f), 0.0f).GetComponent<BoxCollider>()->SetTrigger(true);
    }

    // Distances must come out in world units: with a direction of length 2 the near face is still
    // at 4.5, not 2.25.
    const Ray m_ray{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}; // not unit length on purpose
};

TEST_F(PhysicsQueryTest, RaycastFindsTheNearestColliderOnTheMask)
{
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(m_ray, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);

    ASSERT_TRUE(Physics::Raycast(m_ray, hit, Physics::Infinity, LayerMask::Of(8)));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "middle");
    EXPECT_EQ(hit.rigidbody, World().Find("middle")->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    // The zone's front face at 1.5 is closer than the near box, yet the calls above pass through
    // it because it is a trigger.
    ASSERT_TRUE(Physics::Raycast(m_ray, hit, 10.0f, LayerMask::All(), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "zone");

    // A length of 4 ends short of the near face at 4.5.
    EXPECT_FALSE(Physics::Raycast(m_ray, hit, 4.0f));
    EXPECT_FALSE(Physics::Raycast({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}, hit));
}

TEST_F(PhysicsQueryTest, RaycastNonAllocWritesEveryHitIntoTheCallersBuffer)
{
    std::array<RaycastHit, 8> hits{};
    const int count = Physics::RaycastNonAlloc(m_ray, hits);
    std::set<std::string> names;
    for (int i = 0; i < count; ++i)
        names.insert(hits[static_cast<size_t>(i)].collider->GetGameObject().Name());
    EXPECT_EQ(names, (std::set<std::string>{"near", "middle", "far"}));

    // Front faces lie at 4.5, 9.5 and 14.5, so a length of 12 leaves out the far box.
    EXPECT_EQ(Physics::RaycastNonAlloc(m_ray, hits, 12.0f), 2);
    EXPECT_EQ(Physics::RaycastNonAlloc(m_ray, hits, Physics::Infinity, LayerMask::Of(0)), 2);
    EXPECT_EQ(Physics::RaycastNonAlloc(m_ray, hits, Physics::Infinity, LayerMask::All(),
                                       QueryTriggerInteraction::Collide),
              4);
    // A small buffer takes what fits.
    EXPECT_EQ(Physics::RaycastNonAlloc(m_ray, std::span<RaycastHit>(hits.data(), 1)), 1);
    // count is still 3 from the first call although later calls have refilled the buffer; the
    // check holds for any hit on this ray.
    for (int i = 0; i < count; ++i)
    {
        const RaycastHit& hit = hits[static_cast<size_t>(i)];
        EXPECT_NEAR(hit.distance, glm::length(hit.point - m_ray.origin), 1e-3f);
    }
}

TEST_F(PhysicsQueryTest, OverlapSphereListsEachTouchedColliderOnce)
{
    std::array<Collider*, 8> found{};
    // The sphere spans z from 5.3 to 9.7, reaching 0.2 into both near (ends at 5.5) and middle
    // (starts at 9.5).
    const int count = Physics::OverlapSphereNonAlloc({0.0f, 0.0f, 7.5f}, 2.2f, found);
    std::set<std::string> names;
    for (int i = 0; i < count; ++i)
        names.insert(found[static_cast<size_t>(i)]->GetGameObject().Name());
    EXPECT_EQ(names, (std::set<std::string>{"near", "middle"}));
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.0f, 0.0f, 7.5f}, 2.2f, found, LayerMask::Of(8)), 1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.0f, 0.0f, 2.0f}, 0.2f, found), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.0f, 0.0f, 2.0f}, 0.2f, found, LayerMask::All(),
                                             QueryTriggerInteraction::Collide),
              1);
}

TEST_F(PhysicsQueryTest, MovedStaticCollidersAreQueriedWhereTheyAreNow)
{
    World().Find("near")->GetTransform().SetPosition({0.0f, 0.0f, 3.0f});
    RunFrames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(m_ray, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

struct PlaneCase
{
    Ray ray;
    bool hits;
    float enter;
};

class PlaneRaycastTest : public ::testing::TestWithParam<PlaneCase>
{
};

TEST_P(PlaneRaycastTest, MeetsThePlaneInFrontOnly)
{
    const Plane sea(Vectors::Up, {0.0f, 2.0f, 0.0f});
    const PlaneCase& c = GetParam();
    // A value no case expects, so a miss that left enter unwritten would fail.
    float enter = -99.0f;
    EXPECT_EQ(sea.Raycast(c.ray, enter), c.hits);
    EXPECT_NEAR(enter, c.enter, 1e-4f);
}

// The second direction has length 5 and drops 0.8 per unit, so the 8 down to the plane take 10. A
// plane behind the ray gives a miss with -8, a parallel ray a miss with 0.
INSTANTIATE_TEST_SUITE_P(Rays, PlaneRaycastTest,
                         ::testing::Values(PlaneCase{{{0, 10, 0}, {0, -1, 0}}, true, 8.0f},
                                           PlaneCase{{{0, 10, 0}, {0, -4, 3}}, true, 10.0f},
                                           PlaneCase{{{0, 10, 0}, {0, 1, 0}}, false, -8.0f},
                                           PlaneCase{{{0, 10, 0}, {1, 0, 0}}, false, 0.0f}));

} // namespace
