#pragma once
// A sound emitter on a game object: one clip with volume, loop and mute, played through a
// group of the world's mixer, plus any number of overlapping one-shots. Its play head is
// simulated from the frame time, so whether it is playing reads the same with or without
// an audio device. Disabling the component stops it; enabling it plays when `playOnAwake`.

#include "Engine/Core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine
{

class AudioClip;
class AudioMixer;
class AudioSystem;

// One playing sound of a source; the audio system gives it a device channel.
struct AudioVoice
{
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0; // seconds into the clip
    double delay = 0.0;    // seconds left before it starts
    float volumeScale = 1.0f;
    float pan = 0.0f; // -1 left, 0 middle, 1 right
    bool loop = false;
    bool active = false;
    int channel = -1; // device channel, -1 without a device or while delayed
    bool waitingForDevice = false; // started while its clip still converts: the device plays it once ready
};

class AudioSource final : public Component
{
public:
    void SetClip(std::shared_ptr<const AudioClip> clip) { m_clip = std::move(clip); }
    [[nodiscard]] const std::shared_ptr<const AudioClip>& Clip() const noexcept { return m_clip; }

    [[nodiscard]] float Volume() const noexcept { return m_volume; }
    void SetVolume(float volume) noexcept; // clamped to [0, 1]
    [[nodiscard]] bool Loop() const noexcept { return m_loop; }
    void SetLoop(bool loop) noexcept;
    [[nodiscard]] bool Mute() const noexcept { return m_mute; }
    void SetMute(bool mute) noexcept { m_mute = mute; }
    // Where the sound sits between the speakers: -1 left, 0 middle, 1 right (clamped). Takes
    // effect on playing voices at the next frame.
    [[nodiscard]] float Pan() const noexcept { return m_pan; }
    void SetPan(float pan) noexcept;
    [[nodiscard]] bool PlayOnAwake() const noexcept { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) noexcept { m_playOnAwake = play; }
    // The mixer group this source plays through ("Sounds", "Music"); empty: straight out.
    // Without a mixer of its own the world's general mixer is used.
    void SetOutputGroup(std::string group, std::shared_ptr<AudioMixer> mixer = nullptr);
    [[nodiscard]] const std::string& OutputGroup() const noexcept { return m_outputGroup; }

    // Plays the clip from its start; restarts it when it is already playing.
    void Play();
    // Plays the clip after `seconds`; it counts as playing while it waits.
    void PlayDelayed(float seconds);
    void Stop();
    // Plays `clip` once, over whatever else plays; Stop ends one-shots too.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

    // The main clip is playing or waiting for its delay (one-shots are not counted).
    [[nodiscard]] bool IsPlaying() const noexcept { return m_main.active; }
    // Seconds into the main clip.
    [[nodiscard]] float PlayTime() const noexcept { return static_cast<float>(m_main.position); }
    [[nodiscard]] int OneShotCount() const noexcept { return static_cast<int>(m_oneShots.size()); }
    // The gain sent to the device: volume, mute and mixer group together.
    [[nodiscard]] float EffectiveVolume(float volumeScale = 1.0f) const noexcept;

    // Moves the play heads on by `seconds`; the audio system calls it once per frame.
    void Advance(double seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] AudioSystem* System() const noexcept;
    [[nodiscard]] bool CanPlay(const char* what) const;
    void StartVoice(AudioVoice& voice, double delay);
    // False once a non-looping voice has reached its end (it is then stopped).
    bool AdvanceVoice(AudioVoice& voice, double seconds);
    void StopVoice(AudioVoice& voice);

    std::shared_ptr<const AudioClip> m_clip;
    std::shared_ptr<AudioMixer> m_mixer; // null: the world's general mixer
    std::string m_outputGroup;
    float m_volume = 1.0f;
    float m_pan = 0.0f;
    bool m_loop = false;
    bool m_mute = false;
    bool m_playOnAwake = false;
    AudioVoice m_main;
    std::vector<AudioVoice> m_oneShots;
};

} // namespace Engine
