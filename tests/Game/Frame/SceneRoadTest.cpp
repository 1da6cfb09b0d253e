#include "Engine/Scenes/SceneManager.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/Preloading.h"
#include "Game/Frame/StartupScenePlaceholder.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Match/ShipDock.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <string>

using namespace Game;

namespace
{

class SceneRoadTest : public Testing::WorldTest
{
protected:
    SceneRoadTest()
    {
        Preloading::BeforeSceneLoad();
        RegisterStartupScenePlaceholder();
    }
    ~SceneRoadTest() override { Services::Clear(); }

    std::string ActiveScene() { return Engine::SceneManager::Instance().GetActiveScene().Name(); }
};

bool IsMatchScene(const std::string& name)
{
    return name == MatchScenes::GAMEPLAY_SCENE || name == MatchScenes::NARROWS_SCENE;
}

TEST_F(SceneRoadTest, StartUpLeadsThroughTheLobbyToAMatchAndRestartComesBack)
{
    (void)Engine::SceneManager::Instance().LoadSceneAsync(STARTUP_SCENE_NAME);
    RunFrames(6);
    ASSERT_TRUE(IsMatchScene(ActiveScene())) << ActiveScene();
    auto* controller = World().FindObjectOfType<GameSceneController>();
    ASSERT_NE(controller, nullptr);
    // The docks were filled from the player's fleet.
    ASSERT_TRUE(controller->localPlayerDock);
    Engine::Ref<GameSceneController> first(controller);

    controller->OnRestartPressed();
    RunFrames(6);
    EXPECT_FALSE(first) << "the old match is gone";
    EXPECT_TRUE(IsMatchScene(ActiveScene())) << ActiveScene();
    EXPECT_NE(World().FindObjectOfType<GameSceneController>(), nullptr);
    EXPECT_EQ(Engine::SceneManager::Instance().SceneCount(), 1);
}

TEST_F(SceneRoadTest, PickedMatchScenesFollowTheWeights)
{
    int gameplay = 0, narrows = 0;
    for (int i = 0; i < 300; ++i)
    {
        const std::string scene = PickMatchScene();
        gameplay += scene == MatchScenes::GAMEPLAY_SCENE ? 1 : 0;
        narrows += scene == MatchScenes::NARROWS_SCENE ? 1 : 0;
    }
    EXPECT_EQ(gameplay + narrows, 300);
    // Weights 2 : 1 in the shipped tuning.
    EXPECT_NEAR(gameplay / 300.0, 2.0 / 3.0, 0.1);
}

} // namespace
