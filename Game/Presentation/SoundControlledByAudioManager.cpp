/*
 * Copies the audio service's sound switch onto one audio source at each enable. The source is the
 * one given to SetSound or, failing that, the one Awake finds on the same object.
 */
#include "Game/Presentation/SoundControlledByAudioManager.h"

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Game/Presentation/IAudioManager.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

void SoundControlledByAudioManager::SetSound(Engine::AudioSource* sound)
{
    // Swaps the reference only; the new source's enabled state is not touched until the next
    // OnEnable.
    m_sound = sound ? sound : GetComponent<Engine::AudioSource>();
}

void SoundControlledByAudioManager::Awake()
{
    if (!m_sound)
        m_sound = GetComponent<Engine::AudioSource>();
    if (!m_sound)
        Engine::Log::Error("[Audio] SoundControlledByAudioManager on \"" + GetGameObject().Name() +
                           "\" needs an audio source on the same object");
}

void SoundControlledByAudioManager::OnEnable()
{
    Engine::AudioSource* sound = m_sound.Get();
    IAudioManager* audio = Services::Get<IAudioManager>();
    // If either is missing, the source keeps its current state.
    if (sound && audio)
        sound->SetEnabled(audio->SoundEnabled());
}

} // namespace Game
