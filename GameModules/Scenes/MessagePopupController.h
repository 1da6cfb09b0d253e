#pragma once
// A popup with one localized message over the current screen until the player closes it: it
// pops in, and on close plays its way out and then unloads its own scene, which lets the
// scene manager show whatever waits.

#include "Engine/Animation/Animation.h"
#include "Engine/Animation/AnimationClip.h"
#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <memory>
#include <string>

namespace Engine
{
class Text;
}

namespace Game
{

struct MessagePopupSettings : SceneSettings
{
    std::string message; // a localization identifier
};

class MessagePopupController final : public SceneController<MessagePopupController, MessagePopupSettings>
{
public:
    static constexpr const char* SCENE_NAME = "MessagePopup";

    Engine::Ref<Engine::Text> m_message;
    Engine::Ref<Engine::Animation> m_animation;
    std::shared_ptr<const Engine::AnimationClip> m_apperance;
    std::shared_ptr<const Engine::AnimationClip> m_disapperance; // its end event calls OnDisappeared

    // Bound to the close button.
    void OnCloseButtonPressed();
    // Called at the end of the disappearance clip: the popup's scene unloads.
    void OnDisappeared();

protected:
    void OnAwake() override;

private:
    void Play(const std::shared_ptr<const Engine::AnimationClip>& clip);

    bool m_closing = false;
};

} // namespace Game
