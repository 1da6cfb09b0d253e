#include "Game/Frame/StartupScenePlaceholder.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Scenes/SceneManager.h"

namespace Game
{

void RegisterStartupScenePlaceholder()
{
    if (Engine::SceneManager::IsRegistered(STARTUP_SCENE_NAME))
        return;
    Engine::SceneManager::Register(STARTUP_SCENE_NAME, [](Engine::Scene)
                                   { Engine::GameObject::Create("StartupScenePlaceholder"); });
}

} // namespace Game
