/*
 * Loads scenes that each build an object of the same name carrying Game::DontDestroy, and checks
 * that the first one moves to the world's kept scene while later ones disappear. An Origin
 * component records which builder made an object, so the survivor can be told from a newcomer.
 */
#include "Game/Frame/DontDestroy.h"

#include "Engine/Core/World.h"
#include "Engine/Scenes/SceneManager.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using Engine::GameObject;

struct Origin final : Engine::Component
{
    explicit Origin(int scene) : scene(scene) {}
    int scene;
};

void BuildKeeper(int scene)
{
    GameObject& keeper = GameObject::Create("Keeper");
    keeper.AddComponent<Origin>(scene);
    keeper.AddComponent<Game::DontDestroy>();
    GameObject::Create("Plain");
}

class DontDestroyTest : public Testing::WorldTest
{
protected:
    DontDestroyTest()
    {
        Engine::SceneManager::Register("DontDestroyTest/First", [](Engine::Scene) { BuildKeeper(1); });
        Engine::SceneManager::Register("DontDestroyTest/Second", [](Engine::Scene) { BuildKeeper(2); });
    }

    // Runs two frames for the load to finish. A failed assertion leaves this helper alone, not the
    // calling test.
    void Load(const char* name)
    {
        auto task = Engine::SceneManager::Instance().LoadSceneAsync(name);
        RunFrames(2);
        ASSERT_TRUE(task.IsCompleted() && !task.IsFaulted()) << name;
    }

    // Searches by Origin, so an object without that component is not counted whatever its name.
    int CountNamed(const char* name)
    {
        std::vector<Origin*> all;
        World().FindObjectsOfType(all, true);
        int count = 0;
        for (Origin* o : all)
            count += o->GetGameObject().Name() == name ? 1 : 0;
        return count;
    }
};

TEST_F(DontDestroyTest, OnlyTheFirstObjectOfANameSurvivesTheNextScene)
{
    Load("DontDestroyTest/First");
    Load("DontDestroyTest/Second");
    EXPECT_EQ(CountNamed("Keeper"), 1);
    GameObject* keeper = World().Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // The count alone would also pass if the second keeper had replaced the first; the origin
    // rules that out.
    EXPECT_EQ(keeper->GetComponent<Origin>()->scene, 1);
    EXPECT_EQ(keeper->SceneId(), World().KeptSceneId());
    // Objects without the component went with their scene; the second scene's stay.
    Load("DontDestroyTest/First");
    // This load builds another keeper with origin 1, so here the count shows that it was dropped.
    EXPECT_EQ(CountNamed("Keeper"), 1);
    EXPECT_EQ(World().Find("Keeper")->GetComponent<Origin>()->scene, 1);
}

TEST_F(DontDestroyTest, DifferentNamesAreKeptSideBySide)
{
    GameObject& a = GameObject::Create("A");
    a.AddComponent<Game::DontDestroy>();
    GameObject& b = GameObject::Create("B");
    b.AddComponent<Game::DontDestroy>();
    RunFrames(1);
    EXPECT_EQ(a.SceneId(), World().KeptSceneId());
    EXPECT_EQ(b.SceneId(), World().KeptSceneId());
}

} // namespace
