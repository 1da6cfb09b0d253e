#pragma once
// Mutes a (looping) audio source while sound effects are off: each time this component is
// enabled, the source is enabled exactly when the audio service has sound on. Later changes
// of the switch are picked up at the next enable.

#include "Engine/Core/Component.h"

namespace Engine
{
class AudioSource;
}

namespace Game
{

class SoundControlledByAudioManager final : public Engine::Component
{
public:
    // The controlled source; null takes the one on the same object.
    void SetSound(Engine::AudioSource* sound);
    [[nodiscard]] Engine::AudioSource* Sound() const noexcept { return m_sound.Get(); }

    void Awake() override;
    void OnEnable() override;

private:
    Engine::Ref<Engine::AudioSource> m_sound;
};

} // namespace Game
