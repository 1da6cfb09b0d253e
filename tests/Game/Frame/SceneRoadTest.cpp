/*
 * Follows the player's way through the scenes: start-up to lobby, lobby to match and back, and
 * lobby to ship editor. The tests tap or call the controllers, run frames and watch the active
 * scene together with the transition cover, which must hide the switch from before it starts until
 * the new scene is up. References to objects that may be destroyed on the way are held as
 * Engine::Ref, which tests false once its object is gone.
 */
#include "Engine/Scenes/SceneManager.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Content/ScreenScenes.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Scenes/StartupSceneController.h"
#include "GameModules/Scenes/Transition.h"
#include "tests/Support/ScreensFixture.h"

#include <string>

using namespace Game;

namespace
{

class SceneRoadTest : public Testing::ScreensTest
{
};

// Play may open either of these scenes, so the tests accept both.
bool IsMatchScene(const std::string& name)
{
    return name == MatchScenes::GAMEPLAY_SCENE || name == MatchScenes::NARROWS_SCENE;
}

TEST_F(SceneRoadTest, StartUpStaysCoveredUntilTheLobbyIsActiveThenTheCoverGoes)
{
    [[maybe_unused]] auto load =
        Engine::SceneManager::Instance().LoadSceneAsync(StartupSceneController::SCENE_NAME);
    // A single frame at a time, because the test checks what is visible in the first frame and
    // again in the second.
    RunFrames(1);
    ASSERT_EQ(ActiveScene(), StartupSceneController::SCENE_NAME);
    auto* cover = Find<PinkTransitionController>();
    ASSERT_NE(cover, nullptr) << "covered from the first frame";
    // The cover destroys itself later in this test, so the raw pointer cannot be used to ask
    // whether it still exists.
    Engine::Ref<PinkTransitionController> coverRef(cover);
    EXPECT_FALSE(cover->m_animation->IsPlaying()) << "held covered, not animating in";
    RunFrames(1);
    ASSERT_EQ(ActiveScene(), LobbySceneController::SCENE_NAME);
    ASSERT_TRUE(coverRef);
    // The lobby is active in the same frame in which the cover starts to leave, so the scene
    // change itself is not seen.
    EXPECT_TRUE(coverRef->m_animation->IsPlaying(coverRef->m_disappearanceClip->Name()));
    ASSERT_TRUE(RunUntil([&] { return !coverRef; }));
    EXPECT_TRUE(IsShown<LobbySceneController>());
}

TEST_F(SceneRoadTest, PlaySwitchesBehindTheCoverOnlyOnceCoveredAndRestartComesBackToTheLobby)
{
    OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
    TapElement(ScreenScenes::PLAY_BUTTON);
    auto* cover = Find<PinkTransitionController>();
    ASSERT_NE(cover, nullptr);
    Engine::Ref<PinkTransitionController> coverRef(cover);
    // While the cover comes in, nothing else is asked for.
    while (coverRef && coverRef->m_animation->IsPlaying(coverRef->m_appearanceClip->Name()))
    {
        // Checked on every frame of the appearance clip: a scene requested too early would show up
        // here before the screen is covered.
        EXPECT_TRUE(Scenes::NothingToShow());
        EXPECT_EQ(ActiveScene(), LobbySceneController::SCENE_NAME);
        RunFrames(1);
    }
    // Waits for the scene change and checks the cover right then; waiting for the cover to go
    // first would hide a cover that left too early.
    ASSERT_TRUE(RunUntil([this] { return IsMatchScene(ActiveScene()); }));
    EXPECT_TRUE(coverRef) << "the cover leaves after the match is up, not before";
    ASSERT_TRUE(RunUntil([&] { return !coverRef; }));
    auto* match = Find<GameSceneController>();
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->localPlayerDock);
    ASSERT_TRUE(match->enemyDock);
    // The docks were filled from the fleets: the player's dock holds every ship of the deck,
    // in order, as the registry has it; the bot's dock as many.
    const std::vector<std::shared_ptr<ShipDef>> fleet = Services::Get<ShipsRegistry>()->GetPlayerShips();
    const auto& docked = match->localPlayerDock->Ships();
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(docked.size(), fleet.size());
    for (size_t i = 0; i < fleet.size(); ++i)
    {
        ASSERT_TRUE(docked[i]) << i;
        const auto* marker = docked[i]->GetComponent<SelectableShipMarker>();
        ASSERT_NE(marker, nullptr) << i;
        // Compares the contents of the record on the docked ship with the registry's record at the
        // same index, so a swapped pair fails too.
        EXPECT_EQ(marker->shipDef, *fleet[i]) << "dock slot " << i;
    }
    EXPECT_EQ(match->enemyDock->Ships().size(), Services::Get<ShipsRegistry>()->GetEnemyShips().size());

    // Taken before the restart, because the raw pointer is of no use once the match scene is
    // unloaded.
    Engine::Ref<GameSceneController> first(match);
    match->OnRestartPressed();
    ASSERT_TRUE(RunUntil([this] { return IsShown<LobbySceneController>(); }));
    EXPECT_FALSE(first) << "the match is gone";
    // A count of one shows that the match scene was unloaded and not merely covered by the lobby.
    EXPECT_EQ(Engine::SceneManager::Instance().SceneCount(), 1);
}

TEST_F(SceneRoadTest, SecondTapOnPlayWhileTheFirstSwitchRunsIsIgnored)
{
    OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
    auto* lobby = Find<LobbySceneController>();
    // Called twice with no frame in between, so the second call comes while the first switch is
    // still pending. A second switch would bring a second cover.
    lobby->OnReady();
    lobby->OnReady();
    std::vector<PinkTransitionController*> covers;
    World().FindObjectsOfType(covers);
    EXPECT_EQ(covers.size(), 1u);
}

TEST_F(SceneRoadTest, TappingTheWaterSelectsNothingAndTappingAShipOpensTheEditorOnItsLiveRecord)
{
    OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
    Tap({5.0f, 5.0f}); // the corner of the screen: open water
    // Gives a wrongly started scene change two frames to become visible before checking that
    // nothing happened.
    RunFrames(2);
    EXPECT_EQ(ActiveScene(), LobbySceneController::SCENE_NAME);
    EXPECT_TRUE(Scenes::NothingToShow());

    auto* dock = Find<LobbySceneController>()->m_localPlayerDock.Get();
    // The second ship is used below, so the dock must hold at least two.
    ASSERT_GE(dock->Ships().size(), 2u);
    // The ship's world position is turned into a screen point, so the tap takes the same way as a
    // player's.
    Tap(ScreenPoint(dock->Ships()[1]->GetTransform().Position()));
    ASSERT_TRUE(RunUntil([this] { return IsShown<ShipEditorSceneController>(); }));
    auto* editor = Find<ShipEditorSceneController>();
    // The second dock slot belongs to registry index 1. Edits must land in the registry's record
    // itself, or the fleet would not change.
    EXPECT_EQ(editor->settings().shipDef, Services::Get<ShipsRegistry>()->GetPlayerShip(1))
        << "the registry's own record, not a copy";
}

} // namespace
