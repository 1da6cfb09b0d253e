/*
 * Drives scene loading, resource reading and template replacement through their public calls, and
 * checks both the results and what failures leave in the log. Scene loads and unloads hand back a
 * task that finishes while frames run, so each scene test starts an operation, calls RunFrames and
 * then looks at the task and the world. The resource tests point the global root at a folder of
 * their own and put the old root back afterwards.
 */
#include "Engine/Scenes/SceneManager.h"

#include "Engine/Scenes/Resources.h"
#include "Engine/Scenes/Templates.h"
#include "tests/Support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace
{

class SceneManagerTest : public Testing::WorldTest
{
protected:
    // Runs once for the whole suite, so the builders stay registered from one test to the next.
    // Each scene leaves one object whose name tells whether that scene is open.
    static void SetUpTestSuite()
    {
        SceneManager::Register("Test/A", [](Scene) { GameObject::Create("a-object"); });
        SceneManager::Register("Test/B", [](Scene) { GameObject::Create("b-object"); });
    }
    SceneManager& Scenes() { return SceneManager::Instance(); }
};

TEST_F(SceneManagerTest, SingleLoadReplacesOpenScenesOnTheNextFrame)
{
    std::vector<std::string> loaded, unloaded;
    Scenes().AddLoadedListener([&](Scene s, LoadSceneMode) { loaded.push_back(s.Name()); });
    Scenes().AddUnloadedListener([&](Scene s) { unloaded.push_back(std::to_string(s.id)); });

    Task<Scene> a = Scenes().LoadSceneAsync("Test/A");
    EXPECT_FALSE(a.IsCompleted()) << "loading happens over frames";
    RunFrames(1);
    ASSERT_TRUE(a.IsCompleted());
    EXPECT_EQ(Scenes().GetActiveScene().Name(), "Test/A");
    EXPECT_NE(World().Find("a-object"), nullptr);

    Task<Scene> b = Scenes().LoadSceneAsync("Test/B");
    RunFrames(1);
    EXPECT_EQ(World().Find("a-object"), nullptr);
    EXPECT_NE(World().Find("b-object"), nullptr);
    EXPECT_EQ(Scenes().SceneCount(), 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Test/A", "Test/B"}));
    // SceneCount is 1 by now, so each single load has closed exactly the scene that was open
    // before it.
    EXPECT_EQ(unloaded.size(), 2u); // the start-up scene, then A
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveSceneAndUnloadCloses)
{
    (void)Scenes().LoadSceneAsync("Test/A");
    RunFrames(1);
    Task<Scene> b = Scenes().LoadSceneAsync("Test/B", LoadSceneMode::Additive);
    RunFrames(1);
    EXPECT_EQ(Scenes().SceneCount(), 2);
    EXPECT_EQ(Scenes().GetActiveScene().Name(), "Test/A");
    // Result supplies the scene handle to close, so the additive load must have finished first;
    // the frame run above sees to that.
    Task<void> unload = Scenes().UnloadSceneAsync(b.Result());
    RunFrames(1);
    EXPECT_TRUE(unload.IsCompleted());
    EXPECT_EQ(World().Find("b-object"), nullptr);
    EXPECT_NE(World().Find("a-object"), nullptr);
}

TEST_F(SceneManagerTest, UnknownSceneFailsTheTaskAndSaysWhich)
{
    // The call itself does not throw for an unknown name. The failure arrives through the task,
    // and the log carries the requested name.
    Task<Scene> task = Scenes().LoadSceneAsync("Nowhere");
    RunFrames(1);
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(m_log.Contains("Nowhere"));
}

TEST_F(SceneManagerTest, SceneObjectsWakeAfterTheWholeSceneIsBuilt)
{
    // Looks in Awake for an object the builder creates after this one. The lookup succeeds only if
    // Awake is held back until the builder has returned; waking inside AddComponent would leave
    // found at false.
    struct FindsSibling : Component
    {
        bool found = false;
        void Awake() override { found = World::Current().Find("built-second") != nullptr; }
    };
    SceneManager::Register("Test/Order",
                           [](Scene)
                           {
                               GameObject::Create("built-first").AddComponent<FindsSibling>();
                               GameObject::Create("built-second");
                           });
    (void)Scenes().LoadSceneAsync("Test/Order");
    RunFrames(1);
    GameObject* first = World().Find("built-first");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetComponent<FindsSibling>()->found);
}

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = Resources::Root();
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests in one process share the path one after another, as TearDown deletes it.
        m_root = std::filesystem::temp_directory_path() / ("naval-res-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "Sub");
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before a test reads them.
        std::ofstream(m_root / "Good.json") << R"({"a": 1})";
        std::ofstream(m_root / "Bad.json") << "{not json";
        std::ofstream(m_root / "Sub" / "Words.txt") << "hello";
        Resources::SetRoot(m_root);
    }
    void TearDown() override
    {
        // The root is static state that would outlive this fixture and otherwise name a deleted
        // folder.
        Resources::SetRoot(m_previous);
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_root, m_previous;
    Testing::LogCapture m_log;
};

TEST_F(ResourcesTest, LoadsByPathWithoutExtension)
{
    EXPECT_EQ((*Resources::LoadJson("Good"))["a"], 1);
    EXPECT_EQ(*Resources::LoadText("Sub/Words"), "hello");
}

TEST_F(ResourcesTest, MissingOrBrokenResourcesAreReportedNotThrown)
{
    EXPECT_FALSE(Resources::LoadJson("Bad").has_value());
    EXPECT_TRUE(m_log.Contains("Bad"));
    EXPECT_FALSE(Resources::LoadJson("Missing").has_value());
    EXPECT_TRUE(m_log.Contains("Missing"));
}

TEST_F(ResourcesTest, PathsCannotLeaveTheResourcesFolder)
{
    // The file really exists, so an empty result means the path was refused and not just that
    // nothing was found there.
    std::ofstream(m_root.parent_path() / "outside.txt") << "secret";
    EXPECT_FALSE(Resources::LoadText("../outside").has_value());
    // An absolute path needs its own check: std::filesystem's / operator drops the left side when
    // the right side is absolute, so plain joining would escape the root without any dots.
    EXPECT_FALSE(Resources::LoadText((m_root.parent_path() / "outside").string()).has_value());
    std::filesystem::remove(m_root.parent_path() / "outside.txt");
}

} // namespace

namespace
{

class TemplatesTest : public Testing::WorldTest
{
};

TEST_F(TemplatesTest, ReRegisteringKeepsHandlesValidAndUsesTheNewBuilder)
{
    Templates::Register("Test/Replaced", [](GameObject& root) { root.SetName("first"); });
    const Template held = Templates::Load("Test/Replaced");
    // Registers the same path again while a handle is held. The component proves that the second
    // builder ran, and the name Replaced, taken from the path, that the first did not rename the
    // root.
    Templates::Register("Test/Replaced", [](GameObject& root) { root.AddComponent<Component>(); });
    GameObject& built = Instantiate(held);
    EXPECT_NE(built.GetComponent<Component>(), nullptr);
    EXPECT_EQ(built.Name(), "Replaced");
    EXPECT_FALSE(Templates::Load("Test/Missing").IsValid());
    EXPECT_THROW(Instantiate(Templates::Load("Test/Missing")), std::invalid_argument);
}

} // namespace
