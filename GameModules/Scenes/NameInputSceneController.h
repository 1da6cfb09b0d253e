#pragma once
// The name-entry screen: the stored profile's name pre-filled in a one-line input, a confirm
// button shown only while the trimmed text is long enough; confirming stores the trimmed name
// in the profile and goes to the lobby behind a transition. No screen opens it; it can be the
// first scene.

#include "Engine/Core/Object.h"
#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <functional>
#include <string>

namespace Engine
{
class Button;
class InputField;
} // namespace Engine

namespace Game
{

struct NameInputSceneSettings : SceneSettings
{
};

class NameInputSceneController final
    : public SceneController<NameInputSceneController, NameInputSceneSettings>
{
public:
    static constexpr const char* SCENE_NAME = "NameInputScene";
    static constexpr bool SCENE_START_UP = true;

    Engine::Ref<Engine::InputField> m_inputField;
    Engine::Ref<Engine::Button> m_button; // the confirm button
    int m_minNameLength = 1;              // characters after trimming
    // Hears the confirmed name before it is stored (online play takes it as the player's name).
    std::function<void(const std::string&)> onNameConfirmed;
    // Told once when the screen comes up (analytics reports the screen).
    std::function<void()> onShown;

    // Bound to the confirm button.
    void OnReady();
    // Shows the confirm button exactly when the trimmed text is long enough.
    void CheckInteractable();

    // The text without white space at either end.
    [[nodiscard]] static std::string Trimmed(const std::string& text);

protected:
    void OnAwake() override;

private:
    bool m_leaving = false;
};

} // namespace Game
