#include "GameModules/Scenes/StartupSceneController.h"

#include "Game/Ships/LobbySceneController.h"
#include "GameModules/Scenes/Transition.h"

namespace Game
{

void StartupSceneController::OnAwake()
{
    PinkTransitionController& cover = Transition::Show(false);
    cover.SetAppearedState();
    cover.autoDestroyOnDisappearance = true;
    cover.autoCloseOnSceneLoad = true;
    // Without its clips the cover shows nothing and could never leave: let it go now.
    if (!Transition::CanAnimate(cover))
        Engine::Destroy(cover.GetGameObject());
    if (!Scenes::SwitchTo<LobbySceneController, LobbySceneSettings>(std::make_shared<LobbySceneSettings>()) &&
        Transition::CanAnimate(cover))
        cover.PlayDisappearance();
}

} // namespace Game
