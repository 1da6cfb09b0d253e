#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

using namespace Engine;

namespace
{

class ObjectTest : public Testing::WorldTest
{
};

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
    EXPECT_EQ(asBase.Get(), static_cast<Component*>(a.Get()));
    Destroy(go);
    RunFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_TRUE(a == b) << "refs to the same gone object stay equal";
    EXPECT_TRUE(a == nullptr);
}

TEST_F(ObjectTest, RefToAnInterfaceOfAComponent)
{
    GameObject& go = GameObject::Create("x");
    // An interface isn't an engine object: the ref is made from the component's own type.
    Ref<Implementation> typed(&go.AddComponent<Implementation>());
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
    EXPECT_EQ(parent.GetComponentInChildren<Component>(), &impl);
    EXPECT_EQ(child.GetComponentInParent<Implementation>(), &impl);
    DestroyImmediate(impl);
    EXPECT_EQ(child.GetComponent<Implementation>(), nullptr);
    child.SetActive(false);
    child.AddComponent<Marker>();
    EXPECT_EQ(parent.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_NE(parent.GetComponentInChildren<Marker>(true), nullptr);
}

TEST_F(ObjectTest, KeptObjectsSurviveClosingTheirScene)
{
    GameObject& kept = GameObject::Create("kept");
    GameObject& dropped = GameObject::Create("dropped");
    World().KeepAcrossLoads(kept);
    Ref<GameObject> keptRef(&kept), droppedRef(&dropped);
    World().CloseScene(dropped.SceneId());
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
}

} // namespace
