/*
 * Registers scenes that hold a single SceneForwarder, which requests the next scene when it
 * starts. The start-up scene carries a fixed name, while the lobby carries an empty one, so a
 * match scene is drawn anew each time the lobby's forwarder starts.
 */
#include "Game/Frame/StartupScenePlaceholder.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Content/MatchScenes.h"

namespace Game
{
namespace
{

void RegisterForwarding(const char* sceneName, std::string nextScene)
{
    if (Engine::SceneManager::IsRegistered(sceneName))
        return;
    // The builder keeps sceneName as a bare pointer, so the text must outlive the registration;
    // the names passed below are constants.
    Engine::SceneManager::Register(sceneName,
                                   [sceneName, nextScene](Engine::Scene)
                                   {
                                       Engine::GameObject& object =
                                           Engine::GameObject::Create(std::string(sceneName) + "Placeholder");
                                       object.AddComponent<SceneForwarder>().nextScene = nextScene;
                                   });
}

} // namespace

void SceneForwarder::Start()
{
    const std::string scene = nextScene.empty() ? PickMatchScene() : nextScene;
    // The load runs over the next frames; the scene it replaces takes this object with it.
    [[maybe_unused]] auto load = Engine::SceneManager::Instance().LoadSceneAsync(scene);
}

void RegisterStartupScenePlaceholder()
{
    RegisterForwarding(STARTUP_SCENE_NAME, LOBBY_SCENE_NAME);
    RegisterForwarding(LOBBY_SCENE_NAME, "");
}

std::string PickMatchScene()
{
    const auto& simulation = MatchScenes::DefaultAssets().simulation;
    std::optional<std::string> picked =
        simulation ? simulation->general.SelectRandomGameSceneName() : std::nullopt;
    // A drawn name that is not registered is treated like no draw at all.
    if (picked && Engine::SceneManager::IsRegistered(*picked))
        return *picked;
    return MatchScenes::GAMEPLAY_SCENE;
}

} // namespace Game
