/*
 * Builds object trees from registered templates and checks naming, placement, waking and recovery
 * from a builder that throws. Two templates build the same root and child, each with a Part, but
 * one throws at the end. Parts count their wakes in a global that is set to zero before each test,
 * so 2 means a whole tree woke and 0 means none of it did.
 */
#include "Engine/Scenes/Templates.h"

#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Engine;

namespace
{

int g_awakes = 0;

struct Part : Component
{
    void Awake() override { ++g_awakes; }
};

class InstantiateTest : public Testing::WorldTest
{
protected:
    static void SetUpTestSuite()
    {
        Templates::Register("Tests/Templates/AVeryLongTemplateNameForTheRoot",
                            [](GameObject& root)
                            {
                                root.AddComponent<Part>();
                                GameObject::Create("Child", &root.GetTransform()).AddComponent<Part>();
                            });
        Templates::Register("Tests/Templates/Failing",
                            [](GameObject& root)
                            {
                                root.AddComponent<Part>();
                                GameObject::Create("Child", &root.GetTransform()).AddComponent<Part>();
                                // Thrown after both objects and both components exist, so the
                                // cleanup has a full tree to undo.
                                throw std::runtime_error("the builder failed halfway");
                            });
    }
    void SetUp() override { g_awakes = 0; }
};

TEST_F(InstantiateTest, ATemplateNamesItsPathAndItsRootTakesTheLastElement)
{
    const Template valid = Templates::Load("Tests/Templates/AVeryLongTemplateNameForTheRoot");
    ASSERT_TRUE(valid);
    EXPECT_EQ(valid.Path(), "Tests/Templates/AVeryLongTemplateNameForTheRoot");
    const Template copy = valid; // a copy names the same registry entry
    // Comparing addresses, not text, shows that both handles refer to one stored string.
    EXPECT_EQ(&copy.Path(), &valid.Path());
    GameObject& root = Instantiate(valid, {1, 2, 3}, IdentityRotation);
    EXPECT_EQ(root.Name(), "AVeryLongTemplateNameForTheRoot");
    EXPECT_EQ(root.GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(g_awakes, 2);

    const Template missing = Templates::Load("Tests/Templates/Missing");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Path(), "");
    EXPECT_FALSE(Template());
    EXPECT_THROW(Instantiate(missing), std::invalid_argument);
}

TEST_F(InstantiateTest, ABuilderThatThrowsLeavesNothingBehindAndTheNextInstantiateWorks)
{
    // Measured rather than taken as zero, so objects already in the world do not matter.
    const size_t before = World().ObjectCount();
    EXPECT_THROW(Instantiate(Templates::Load("Tests/Templates/Failing")), std::runtime_error);
    EXPECT_EQ(World().ObjectCount(), before) << "the half-built tree is gone";
    EXPECT_EQ(g_awakes, 0) << "nothing of a failed build wakes";
    EXPECT_EQ(World().Find("Failing"), nullptr);

    GameObject& root = Instantiate(Templates::Load("Tests/Templates/AVeryLongTemplateNameForTheRoot"));
    EXPECT_EQ(g_awakes, 2) << "the next build is not inside the failed one's construction";
    EXPECT_TRUE(root.IsActiveInHierarchy());
    // A frame gives any postponed creation or removal time to happen; the count must then have
    // grown by just the root and its child.
    RunFrames(1);
    EXPECT_EQ(World().ObjectCount(), before + 2);
}

} // namespace
