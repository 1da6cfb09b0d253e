#pragma once
// Plays a sound template through the audio service each time the button on the same object
// is clicked.

#include "Engine/Core/Component.h"
#include "Engine/Scenes/Templates.h"

namespace Engine
{
class Button;
}

namespace Game
{

class ButtonOnClickSound final : public Engine::Component
{
public:
    // Set by the template before the object wakes.
    void SetSoundTemplate(Engine::Template soundTemplate) { m_soundTemplate = std::move(soundTemplate); }
    [[nodiscard]] const Engine::Template& SoundTemplate() const noexcept { return m_soundTemplate; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick() const;

    Engine::Template m_soundTemplate;
    Engine::Ref<Engine::Button> m_button; // the button holding our listener
    int m_listenerId = 0;
};

} // namespace Game
