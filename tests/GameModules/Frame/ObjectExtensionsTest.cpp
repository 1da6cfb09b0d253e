/*
 * Checks the helpers that add a component once, destroy, relayer and reorder children, and swap
 * single vector components. A test hangs named objects below the fixture's root with Child, calls
 * a helper and reads the hierarchy back. Running a frame is what tells deferred destruction from
 * the immediate kind. The vector test needs no world, so it does without the fixture.
 */
#include "GameModules/Frame/ObjectExtensions.h"

#include "Engine/Core/World.h"
#include "GameModules/Frame/VectorExtensions.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Engine::GameObject;

struct Marker final : Engine::Component
{
    explicit Marker(int rank = 0) : rank(rank) {}
    int rank;
};

class ObjectExtensionsTest : public Testing::WorldTest
{
protected:
    GameObject& m_root = GameObject::Create("root");
    GameObject& Child(const std::string& name, GameObject& parent)
    {
        return GameObject::Create(name, &parent.GetTransform());
    }
};

TEST_F(ObjectExtensionsTest, GetOrAddComponentAddsOnlyOnce)
{
    Marker& first = Game::GetOrAddComponent<Marker>(m_root);
    // This call starts from the component rather than the object and must still find the same
    // owner, hence the same Marker.
    Marker& second = Game::GetOrAddComponent<Marker>(first);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(m_root.Components().size(), 1u);
}

TEST_F(ObjectExtensionsTest, DestroyChildrenWaitsForTheEndOfTheFrame)
{
    Child("a", m_root);
    Child("b", m_root);
    Game::DestroyChildren(m_root.GetTransform());
    EXPECT_EQ(m_root.GetTransform().ChildCount(), 2);
    RunFrames(1);
    EXPECT_EQ(m_root.GetTransform().ChildCount(), 0);
}

TEST_F(ObjectExtensionsTest, DestroyChildrenImmediateGoesLastChildFirst)
{
    std::vector<std::string> order;
    struct Witness final : Engine::Component
    {
        std::vector<std::string>* order = nullptr;
        // The name is read while the object is being destroyed, so the order of destruction can be
        // recorded without touching dead objects later.
        void OnDestroy() override { order->push_back(GetGameObject().Name()); }
    };
    for (const char* name : {"a", "b", "c"})
        Child(name, m_root).AddComponent<Witness>().order = &order;
    Game::DestroyChildrenImmediate(m_root.GetTransform());
    EXPECT_EQ(m_root.GetTransform().ChildCount(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ObjectExtensionsTest, SetLayerRecursivelyReachesInactiveDescendants)
{
    GameObject& hidden = Child("hidden", m_root);
    // Made inactive before "deep" is created, so the walk has to pass through an inactive parent
    // to reach it.
    hidden.SetActive(false);
    GameObject& deep = Child("deep", hidden);
    Game::SetLayerRecursively(&m_root, 7);
    EXPECT_EQ(m_root.Layer(), 7);
    EXPECT_EQ(hidden.Layer(), 7);
    EXPECT_EQ(deep.Layer(), 7);
    Game::SetLayerRecursively(nullptr, 7); // a missing object is no error
}

TEST_F(ObjectExtensionsTest, ReorderChildrenSortsSiblingsByTheComparer)
{
    GameObject& a = Child("a", m_root);
    GameObject& b = Child("b", m_root);
    GameObject& c = Child("c", m_root);
    a.AddComponent<Marker>(3);
    b.AddComponent<Marker>(1);
    c.AddComponent<Marker>(2);
    // An inactive child is sorted like the others: ranks 3, 1, 2 for a, b, c give the order b, c,
    // a.
    c.SetActive(false);
    Game::ReorderChildren<Marker>(m_root, [](const Marker& x, const Marker& y) { return x.rank < y.rank; });
    EXPECT_EQ(&m_root.GetTransform().GetChild(0).GetGameObject(), &b);
    EXPECT_EQ(&m_root.GetTransform().GetChild(1).GetGameObject(), &c);
    EXPECT_EQ(&m_root.GetTransform().GetChild(2).GetGameObject(), &a);
}

TEST(VectorExtensionsTest, ReplaceOneComponent)
{
    const Engine::Vector3 v{1, 2, 3};
    EXPECT_EQ(Game::WithX(v, 9), Engine::Vector3(9, 2, 3));
    EXPECT_EQ(Game::WithY(v, 9), Engine::Vector3(1, 9, 3));
    EXPECT_EQ(Game::WithZ(v, 9), Engine::Vector3(1, 2, 9));
    EXPECT_EQ(Game::XY(v), Engine::Vector2(1, 2));
}

} // namespace
