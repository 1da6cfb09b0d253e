/*
 * Registers a click listener on the neighbouring button at wake-up and removes it on destruction,
 * using the stored reference and listener id. Without a button, m_button stays empty and OnDestroy
 * has nothing to undo.
 */
#include "Game/Presentation/ButtonOnClickSound.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Game/Presentation/IAudioManager.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

void ButtonOnClickSound::Awake()
{
    Engine::Button* button = GetComponent<Engine::Button>();
    if (!button)
    {
        Engine::Log::Warning("[Audio] ButtonOnClickSound on \"" + GetGameObject().Name() +
                             "\" has no button beside it");
        return;
    }
    m_button = button;
    m_listenerId = button->onClick.AddListener([this] { OnClick(); });
}

void ButtonOnClickSound::OnDestroy()
{
    // The button may outlive us; its listener must not call into a dead component.
    if (Engine::Button* button = m_button.Get())
        button->onClick.RemoveListener(m_listenerId);
    m_button.Reset();
}

void ButtonOnClickSound::OnClick() const
{
    // The service is looked up on every click; while there is none, the click is silent.
    if (IAudioManager* audio = Services::Get<IAudioManager>())
        audio->PlaySoundTemplate(m_soundTemplate, 0.0f);
}

} // namespace Game
