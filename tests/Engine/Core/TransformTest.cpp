#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <glm/gtc/epsilon.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace Engine;

namespace
{

class TransformTest : public Testing::WorldTest
{
};

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, ChildFollowsParentPositionRotationAndScale)
{
    Transform& parent = GameObject::Create("p").GetTransform();
    Transform& child = GameObject::Create("c", &parent).GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(EulerDegrees(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // +z of a parent turned 90 degrees about y points to +x; scaled by 2.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});
    ExpectNear(parent.TransformPoint({0, 0, 1}), child.Position());
}

// Physics asks the version of every collider each step; once worked out it is kept, and it
// must still grow with any change on the way to the root, or a reparenting.
TEST_F(TransformTest, VersionGrowsWithEveryChangeAboveEvenOnceAskedAndStaysPutOtherwise)
{
    Transform& root = GameObject::Create("root").GetTransform();
    Transform& middle = GameObject::Create("middle", &root).GetTransform();
    Transform& leaf = GameObject::Create("leaf", &middle).GetTransform();
    Transform& other = GameObject::Create("other").GetTransform();
    uint64_t seen = leaf.Version();
    EXPECT_EQ(leaf.Version(), seen);
    const std::function<void()> changes[] = {
        [&] {
            root.SetPosition({1, 0, 0});
        },
        [&] { middle.SetLocalRotation(EulerDegrees(0, 30, 0)); },
        [&] {
            root.SetPositionAndRotation({2, 0, 0}, EulerDegrees(0, 45, 0));
        },
        [&] { middle.SetParent(&other); },
        [&] {
            other.SetLocalScale({2, 2, 2});
        },
        [&] {
            leaf.SetLocalPosition({0, 1, 0});
        },
    };
    Transform& elsewhere = GameObject::Create("elsewhere").GetTransform();
    for (const auto& change : changes)
    {
        // A change elsewhere moves the stamps but not this version.
        elsewhere.Translate({1, 0, 0});
        EXPECT_EQ(leaf.Version(), seen);
        change();
        EXPECT_GT(leaf.Version(), seen);
        seen = leaf.Version();
        EXPECT_EQ(leaf.Version(), seen);
    }
    // After the reparenting the old root no longer counts.
    root.SetPosition({5, 0, 0});
    EXPECT_EQ(leaf.Version(), seen);
    ExpectNear(leaf.Position(),
               other.TransformPoint(middle.LocalPosition() + middle.LocalRotation() * leaf.LocalPosition()));
}

// Direct children are worked out in place, deeper ones through the cache: at every depth the
// pose follows each move of the root, and is the very value TransformPoint gives.
TEST_F(TransformTest, PoseAtEveryDepthFollowsEachMoveOfTheRoot)
{
    Transform& root = GameObject::Create("root").GetTransform();
    root.SetLocalScale({1, 2, 0.5f});
    std::vector<Transform*> chain{&root};
    for (int depth = 1; depth <= 3; ++depth)
    {
        Transform& t = GameObject::Create("level", chain.back()).GetTransform();
        t.SetLocalPosition({0.5f * depth, -0.25f, 1.0f});
        t.SetLocalRotation(EulerDegrees(5.0f * depth, 20, 0));
        chain.push_back(&t);
    }
    for (int move = 0; move < 4; ++move)
    {
        root.SetPositionAndRotation({3.0f * move, 1, -2}, EulerDegrees(10, 35.0f * move, -5));
        for (size_t depth = 1; depth < chain.size(); ++depth)
        {
            const Transform& t = *chain[depth];
            SCOPED_TRACE(testing::Message() << "move " << move << ", depth " << depth);
            EXPECT_EQ(t.Position(), t.Parent()->TransformPoint(t.LocalPosition()));
            EXPECT_EQ(t.Rotation(), t.Parent()->Rotation() * t.LocalRotation());
            const Vector4 fromMatrix = t.LocalToWorldMatrix() * Vector4(0, 0, 0, 1);
            ExpectNear(t.Position(), Vector3(fromMatrix));
            EXPECT_GE(t.Version(), root.Version());
        }
    }
}

// A nested position is kept while neither its own local position nor anything above it
// changes: it must follow every kind of change at every level, and stay put when the object
// only turns or scales (what a rocking docked ship does every frame).
TEST_F(TransformTest, KeptNestedPositionFollowsEveryChangeThatMovesIt)
{
    Transform& root = GameObject::Create("root").GetTransform();
    Transform& middle = GameObject::Create("middle", &root).GetTransform();
    Transform& object = GameObject::Create("object", &middle).GetTransform();
    Transform& leaf = GameObject::Create("leaf", &object).GetTransform();
    Transform& other = GameObject::Create("other").GetTransform();
    other.SetPositionAndRotation({-4, 2, 9}, EulerDegrees(0, -60, 10));
    middle.SetLocalPosition({0.5f, 0, 1});
    object.SetLocalPosition({1, -0.25f, 2});
    leaf.SetLocalPosition({0, 0.3f, -0.7f});
    const std::vector<Transform*> kept{&object, &leaf};
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    int step = 0;
    const auto angle = [&step] { return 7.0f * static_cast<float>(++step); };
    const Change changes[] = {
        {"object turns", [&] { object.SetLocalRotation(EulerDegrees(angle(), 30, 0)); }},
        {"object turns in the world", [&] { object.SetRotation(EulerDegrees(0, angle(), 5)); }},
        {"object scales",
         [&] {
             object.SetLocalScale({1.5f, 0.5f, 2});
         }},
        {"object moves locally",
         [&] {
             object.SetLocalPosition({angle() * 0.1f, 0, 1});
         }},
        {"object moves in the world",
         [&] {
             object.SetPosition({2, angle() * 0.1f, -3});
         }},
        {"object moves and turns",
         [&] {
             object.SetPositionAndRotation({1, 0, angle()}, EulerDegrees(0, 9, 0));
         }},
        {"middle turns", [&] { middle.SetLocalRotation(EulerDegrees(0, angle(), 0)); }},
        {"middle scales",
         [&] {
             middle.SetLocalScale({2, 1, 0.5f});
         }},
        {"middle moves",
         [&] {
             middle.SetLocalPosition({0, angle() * 0.1f, 0});
         }},
        {"root turns", [&] { root.SetRotation(EulerDegrees(angle(), 0, 0)); }},
        {"root scales",
         [&] {
             root.SetLocalScale({0.5f, 3, 1});
         }},
        {"root moves",
         [&] {
             root.SetPosition({angle(), 0, 0});
         }},
        {"middle moves under another root", [&] { middle.SetParent(&other, false); }},
        {"the old root moves",
         [&] {
             root.SetPosition({angle(), 5, 0});
         }},
        {"the new root turns", [&] { other.SetRotation(EulerDegrees(0, angle(), 0)); }},
        {"object leaves for the root", [&] { object.SetParent(&other, true); }},
        {"object comes back", [&] { object.SetParent(&middle, false); }},
    };
    for (const Change& change : changes)
    {
        for (const Transform* t : kept)
            (void)t->Position(); // worked out and kept before the change
        change.apply();
        for (const Transform* t : kept)
        {
            SCOPED_TRACE(testing::Message() << change.what << ", " << t->GetGameObject().Name());
            // Bit for bit each level's own pose applied from the object up, asked twice (the
            // second answer is the kept one).
            Vector3 expected = t->LocalPosition();
            for (const Transform* level = t->Parent(); level; level = level->Parent())
                expected = level->LocalPosition() +
                           RotateVector(level->LocalRotation(), level->LocalScale() * expected);
            EXPECT_EQ(t->Parent()->TransformPoint(t->LocalPosition()), expected);
            EXPECT_EQ(t->Position(), expected);
            EXPECT_EQ(t->Position(), expected);
        }
    }
}

// One level of a pose is read four lanes wide: with signed zeros, denormals and infinities
// in the position, scale and point, each component is still glm's
// position + rotation * (scale * point), bit for bit.
TEST_F(TransformTest, OneLevelOfAPoseIsGlmsArithmeticBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Vector3 positions[] = {{0, 0, 0}, {-0.0f, 3, -0.0f}, {tiny, -tiny, 1e30f}, {inf, 0, -2}};
    const Vector3 scales[] = {{1, 1, 1}, {-0.0f, 2, 0.5f}, {tiny, 1e-20f, -3}, {1, inf, 1}};
    const Vector3 points[] = {{0, 0, 0}, {-0.0f, -0.0f, 1}, {1e20f, -tiny, 0.25f}, {-inf, 1, 0}};
    const Quaternion turns[] = {IdentityRotation, EulerDegrees(0, 90, 0), EulerDegrees(30, -45, 170)};
    Transform& parent = GameObject::Create("parent").GetTransform();
    Transform& child = GameObject::Create("child", &parent).GetTransform();
    for (const Vector3& position : positions)
        for (const Vector3& scale : scales)
            for (const Quaternion& turn : turns)
                for (const Vector3& point : points)
                {
                    parent.SetLocalPosition(position);
                    parent.SetLocalScale(scale);
                    parent.SetLocalRotation(turn);
                    child.SetLocalPosition(point);
                    const Vector3 expected = position + turn * (scale * point);
                    const Vector3 actual[] = {parent.TransformPoint(point), child.Position()};
                    for (const Vector3& got : actual)
                        for (int i = 0; i < 3; ++i)
                        {
                            if (std::isnan(expected[i]))
                                EXPECT_TRUE(std::isnan(got[i]));
                            else
                                EXPECT_EQ(std::bit_cast<uint32_t>(got[i]),
                                          std::bit_cast<uint32_t>(expected[i]))
                                    << "component " << i << ": " << got[i] << " vs " << expected[i];
                        }
                }
}

#if defined(__SSE__)
// The fields read four lanes wide bring along the start of the next field (the version, whose
// small stamps read as denormals): the arithmetic must never see them, or every pose read
// costs a slow assist. The processor notes a denormal operand in its status flags.
TEST_F(TransformTest, APoseReadOfNormalValuesTouchesNoDenormal)
{
    Transform& parent = GameObject::Create("parent").GetTransform();
    parent.SetPositionAndRotation({3, -1, 2}, EulerDegrees(10, 70, -5));
    parent.SetLocalScale({1, 2, 0.5f});
    Transform& child = GameObject::Create("child", &parent).GetTransform();
    child.SetLocalPosition({0.5f, 1, -2});
    constexpr unsigned denormalOperand = 0x0002; // MXCSR's DE flag
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);           // clear the exception flags
    const Vector3 position = child.Position();
    const unsigned flags = _mm_getcsr();
    EXPECT_EQ(flags & denormalOperand, 0u);
    EXPECT_EQ(position, parent.TransformPoint(child.LocalPosition()));
}
#endif

TEST_F(TransformTest, PositionAndRotationTogetherMatchSettingThemOneAfterTheOther)
{
    Transform& parent = GameObject::Create("p").GetTransform();
    parent.SetPositionAndRotation({3, 1, -2}, EulerDegrees(10, 70, -5));
    parent.SetLocalScale({1, 2, 0.5f});
    Transform& together = GameObject::Create("together", &parent).GetTransform();
    Transform& apart = GameObject::Create("apart", &parent).GetTransform();
    const Vector3 position(4, -1, 7);
    const Quaternion rotation = EulerDegrees(-20, 15, 80);
    together.SetPositionAndRotation(position, rotation);
    apart.SetPosition(position);
    apart.SetRotation(rotation);
    EXPECT_EQ(together.LocalPosition(), apart.LocalPosition());
    EXPECT_EQ(together.LocalRotation(), apart.LocalRotation());
    ExpectNear(together.Position(), position);
}

struct ReparentCase
{
    bool worldPositionStays;
    Vector3 expectedWorld;
};

class ReparentTest : public Testing::WorldTest, public ::testing::WithParamInterface<ReparentCase>
{
};

TEST_P(ReparentTest, SetParentKeepsWorldOrLocalPose)
{
    Transform& parent = GameObject::Create("p").GetTransform();
    parent.SetPosition({5, 0, 0});
    Transform& t = GameObject::Create("t").GetTransform();
    t.SetPosition({1, 2, 3});
    t.SetParent(&parent, GetParam().worldPositionStays);
    ExpectNear(t.Position(), GetParam().expectedWorld);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReparentTest,
                         ::testing::Values(ReparentCase{true, {1, 2, 3}}, ReparentCase{false, {6, 2, 3}}));

TEST_F(TransformTest, LookAtTurnsForwardTowardsTarget)
{
    Transform& t = GameObject::Create("t").GetTransform();
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), {0, 0, -1});
    t.LookAt({3, 0, 0});
    ExpectNear(t.Forward(), {1, 0, 0});
}

TEST_F(TransformTest, SiblingIndexOrdersChildren)
{
    Transform& parent = GameObject::Create("p").GetTransform();
    Transform& a = GameObject::Create("a", &parent).GetTransform();
    Transform& b = GameObject::Create("b", &parent).GetTransform();
    Transform& c = GameObject::Create("c", &parent).GetTransform();
    c.SetSiblingIndex(0);
    EXPECT_EQ(&parent.GetChild(0), &c);
    EXPECT_EQ(a.SiblingIndex(), 1);
    EXPECT_EQ(b.SiblingIndex(), 2);
    a.SetAsLastSibling();
    EXPECT_EQ(&parent.GetChild(2), &a);
    EXPECT_EQ(parent.Find("b"), &b);
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused)
{
    Transform& parent = GameObject::Create("p").GetTransform();
    Transform& child = GameObject::Create("c", &parent).GetTransform();
    EXPECT_THROW(parent.SetParent(&child), std::invalid_argument);
    EXPECT_EQ(child.Parent(), &parent);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates)
{
    GameObject& inactive = GameObject::Create("off");
    inactive.SetActive(false);
    GameObject& go = GameObject::Create("go");
    go.GetTransform().SetParent(&inactive.GetTransform());
    EXPECT_FALSE(go.IsActiveInHierarchy());
    EXPECT_TRUE(go.IsActiveSelf());
    go.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(go.IsActiveInHierarchy());
}

} // namespace
