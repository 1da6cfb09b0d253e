#pragma once
// Scene changes behind a full-screen cover: the cover comes in, the switch is queued once
// nothing is visible, and the cover goes away when the new scene has loaded and is active.
// The cover is the template "PinkTransitionCanvas" (its look is the game's).

#include "GameModules/Scenes/PinkTransitionController.h"
#include "GameModules/Scenes/Scenes.h"

#include <memory>
#include <string>

namespace Game
{

class Transition
{
public:
    // A new cover, kept across scene loads, that destroys itself once it has gone away and
    // goes away by itself right after coming in when `autoCloseOnAppearance`. Never null: a
    // missing template is logged and gives a cover without clips (nothing to see).
    static PinkTransitionController& Show(bool autoCloseOnAppearance);
    // The cover comes in and stays until told otherwise.
    static PinkTransitionController& ShowAndStay() { return Show(false); }
    // The cover comes in and goes straight out again (a flash).
    static PinkTransitionController& ShowAndClose() { return Show(true); }

    // Switches to TController's scene once the cover is in; the cover leaves when that scene
    // is loaded and active.
    template <class TController, std::derived_from<SceneSettings> TSettings>
    static void SwitchTo(std::shared_ptr<TSettings> sceneSettings, std::string customSceneName = {})
    {
        PinkTransitionController& cover = ShowAndStay();
        cover.autoDestroyOnDisappearance = true;
        cover.autoCloseOnAppearance = false;
        cover.autoCloseOnSceneLoad = true;
        if (!CanAnimate(cover))
        {
            // Without clips the cover would never come in: switch at once, drop the cover.
            Engine::Destroy(cover.GetGameObject());
            Scenes::SwitchTo<TController, TSettings>(std::move(sceneSettings), std::move(customSceneName));
            return;
        }
        cover.onAppeared.push_back(
            [handle = Engine::Ref<PinkTransitionController>(&cover), settings = std::move(sceneSettings),
             name = std::move(customSceneName)]
            {
                // A refused switch loads nothing that could close the cover: it leaves now.
                if (!Scenes::SwitchTo<TController, TSettings>(settings, name) && handle)
                    handle->PlayDisappearance();
            });
    }

    // True when the cover has both clips and a player for them.
    [[nodiscard]] static bool CanAnimate(const PinkTransitionController& cover) noexcept;
};

} // namespace Game
