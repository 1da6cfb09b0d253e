#pragma once
// The audio service as a component of the kept "AudioManagerHolder" object. The switches are
// the stored AudioManagerSettings record; each switch sets its volume parameter of the
// general mixer to 0 dB (on) or -80 dB (off). Sound instances live under the sounds
// container; idle ones are dropped once more than `maxCachedSounds` templates are cached.

#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Component.h"
#include "Game/Presentation/AudioManagerSettings.h"
#include "Game/Presentation/IAudioManager.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game
{

class DefaultAudioManager final : public Engine::Component, public IAudioManager
{
public:
    // Set by the template before the object wakes; without a mixer the world's general one
    // is used, without a container the holder itself.
    void Configure(std::shared_ptr<Engine::AudioMixer> mixer, Engine::Transform* soundsContainer);
    void SetMaxCachedSounds(int count) noexcept { m_maxCachedSounds = count; }

    [[nodiscard]] bool SoundEnabled() const override { return !m_settings->soundDisabled; }
    void SetSoundEnabled(bool enabled) override;
    [[nodiscard]] bool MusicEnabled() const override { return !m_settings->musicDisabled; }
    void SetMusicEnabled(bool enabled) override;
    void PlaySoundTemplate(const Engine::Template& soundTemplate, float delay) override;
    void PlaySoundTemplateAt(const Engine::Template& soundTemplate, float delay, float pan) override;
    void StopSoundTemplate(const Engine::Template& soundTemplate) override;

    [[nodiscard]] int CachedSoundCount() const noexcept
    {
        return static_cast<int>(m_templateToInstance.size());
    }
    [[nodiscard]] Engine::AudioSource* InstanceOf(const Engine::Template& soundTemplate) const;

    void Awake() override;

private:
    void CommitSettings();
    void SetVolume(const std::string& parameter, bool enabled);
    void DropIdleInstances();

    std::shared_ptr<Engine::AudioMixer> m_generalAudioMixer;
    std::string m_soundVolumeParameter = "SoundVolume";
    std::string m_musicVolumeParameter = "MusicVolume";
    Engine::Ref<Engine::Transform> m_soundsContainer;
    int m_maxCachedSounds = 10;
    std::shared_ptr<AudioManagerSettings> m_settings = std::make_shared<AudioManagerSettings>();
    std::vector<std::string> m_buffer; // scratch: templates whose instances are dropped
    std::unordered_map<std::string, Engine::Ref<Engine::AudioSource>>
        m_templateToInstance; // by template path
};

// Registers "AudioManagerHolder" (the manager, its sounds container and the looping music)
// and one sound template per game sound ("Sounds/CannonShot", ...), each an audio source
// playing through the "Sounds" group.
void RegisterAudioTemplates();

} // namespace Game
