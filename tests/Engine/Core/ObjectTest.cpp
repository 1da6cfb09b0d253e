/*
 * Covers what references to engine objects report once the object goes, and how components are
 * found through a parent and its child. The tests build a few objects in the fixture's world,
 * destroy some of them, run a frame where the destruction is deferred, and then ask the refs. Refs
 * to a plain interface and objects kept when their scene closes are covered too.
 */
#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <functional>
#include <iterator>
#include <utility>

using namespace Engine;

namespace
{

class ObjectTest : public Testing::WorldTest
{
};

// Has no behaviour of its own; it is there to be pointed at and searched for.
struct Marker : Component
{
};

struct Interface
{
    virtual ~Interface() = default;
    virtual int Value() const = 0;
};

struct Implementation : Component, Interface
{
    int Value() const override { return 7; }
};

TEST_F(ObjectTest, RefTestsFalseOnceDestroyedAndComparesByIdentity)
{
    GameObject& go = GameObject::Create("x");
    Ref<Marker> a(&go.AddComponent<Marker>());
    Ref<Marker> b = a;
    Ref<Component> asBase = a;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(asBase == a);
    // Converting to a base type keeps the identity: both refs lead to the same component.
    EXPECT_EQ(asBase.Get(), static_cast<Component*>(a.Get()));
    Destroy(go);
    RunFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_TRUE(a == b) << "refs to the same gone object stay equal";
    EXPECT_TRUE(a == nullptr);
}

// A Ref that found its object alive answers from that until some object is destroyed: every
// way an object goes (at the frame's end, at once, a component alone, with its parent) is
// seen by a Ref that was asked just before, and others stay alive; a moved-from Ref is empty.
TEST_F(ObjectTest, RefThatWasAskedBeforeSeesEveryWayItsObjectGoes)
{
    const std::function<void(GameObject & parent, GameObject & child, Marker & marker)> ways[] = {
        [](GameObject&, GameObject& child, Marker&) { DestroyImmediate(child); },
        [](GameObject& parent, GameObject&, Marker&) { DestroyImmediate(parent); },
        [](GameObject&, GameObject&, Marker& marker) { DestroyImmediate(marker); },
        [](GameObject&, GameObject& child, Marker&) { Destroy(child); },
        [](GameObject& parent, GameObject&, Marker&) { Destroy(parent); },
    };
    for (size_t i = 0; i < std::size(ways); ++i)
    {
        SCOPED_TRACE(i);
        GameObject& parent = GameObject::Create("parent");
        GameObject& child = GameObject::Create("child", &parent.GetTransform());
        Marker& marker = child.AddComponent<Marker>();
        GameObject& bystander = GameObject::Create("bystander");
        const Ref<Marker> ref(marker);
        const Ref<GameObject> other(bystander);
        const Ref<GameObject> parentRef(parent);
        // Asking now puts the refs in the state under test, where they have already found their
        // objects alive.
        ASSERT_EQ(ref.Get(), &marker);
        ASSERT_EQ(other.Get(), &bystander);
        ways[i](parent, child, marker);
        // The last two ways use Destroy, which waits for the end of a frame. After the first three
        // the component is already gone.
        RunFrames(1);
        EXPECT_FALSE(ref);
        EXPECT_EQ(other.Get(), &bystander);
        Destroy(bystander);
        // The parent outlives the first, third and fourth ways but not the second and fifth, so
        // the ref decides whether it is still there to clean up.
        if (GameObject* stillThere = parentRef.Get())
            Destroy(*stillThere);
        RunFrames(1);
    }
    GameObject& kept = GameObject::Create("kept");
    Ref<GameObject> from(kept);
    ASSERT_TRUE(from);
    Ref<GameObject> to(std::move(from));
    EXPECT_FALSE(from); // NOLINT(bugprone-use-after-move): a moved-from Ref is empty
    EXPECT_EQ(to.Get(), &kept);
    Ref<GameObject> assigned;
    assigned = std::move(to);
    EXPECT_FALSE(to); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assigned.Get(), &kept);
    assigned.Reset();
    EXPECT_FALSE(assigned);
}

TEST_F(ObjectTest, RefToAnInterfaceOfAComponent)
{
    GameObject& go = GameObject::Create("x");
    // An interface isn't an engine object: the ref is made from the component's own type.
    Ref<Implementation> typed(&go.AddComponent<Implementation>());
    // Made from the typed ref, it still follows the component's life: it tests false after
    // DestroyImmediate below.
    Ref<Interface> fromTyped = typed;
    ASSERT_TRUE(fromTyped);
    EXPECT_EQ(fromTyped->Value(), 7);
    DestroyImmediate(go);
    EXPECT_FALSE(fromTyped);
}

TEST_F(ObjectTest, GetComponentFindsDerivedTypesAndSkipsDestroyedOnes)
{
    GameObject& parent = GameObject::Create("p");
    GameObject& child = GameObject::Create("c", &parent.GetTransform());
    auto& impl = child.AddComponent<Implementation>();
    // Nothing was added to the parent, so the search goes on to the child and matches
    // Implementation through its base type.
    EXPECT_EQ(parent.GetComponentInChildren<Component>(), &impl);
    EXPECT_EQ(child.GetComponentInParent<Implementation>(), &impl);
    DestroyImmediate(impl);
    EXPECT_EQ(child.GetComponent<Implementation>(), nullptr);
    child.SetActive(false);
    child.AddComponent<Marker>();
    // The Marker sits on an inactive child. The default search passes it over; passing true
    // includes it.
    EXPECT_EQ(parent.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_NE(parent.GetComponentInChildren<Marker>(true), nullptr);
}

TEST_F(ObjectTest, KeptObjectsSurviveClosingTheirScene)
{
    GameObject& kept = GameObject::Create("kept");
    GameObject& dropped = GameObject::Create("dropped");
    World().KeepAcrossLoads(kept);
    Ref<GameObject> keptRef(&kept), droppedRef(&dropped);
    // No frame runs before the checks, so closing the scene has to empty droppedRef at once.
    World().CloseScene(dropped.SceneId());
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
}

} // namespace
