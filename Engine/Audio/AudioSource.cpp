/*
 * Simulates the play heads of a source's main clip and its one-shots, and mirrors them to the
 * audio system when there is one. Play, PlayDelayed and PlayOneShot fill in a voice and pass it to
 * StartVoice; Advance then moves each voice on through AdvanceVoice until its clip ends. A voice's
 * active flag, not the device, decides whether it is playing. Awake must have registered the
 * source for Advance to be called each frame.
 */
#include "Engine/Audio/AudioSource.h"

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace
{
// Frame times are floats: 25 frames of 0.02 s fall just short of 0.5 s.
constexpr double EndTolerance = 1e-6;
} // namespace

void AudioSource::SetVolume(float volume) noexcept
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetLoop(bool loop) noexcept
{
    m_loop = loop;
    // The main voice holds its own copy of the flag, so the play head follows the new setting when
    // it next reaches the clip's end.
    m_main.loop = loop;
}

void AudioSource::SetOutputGroup(std::string group, std::shared_ptr<AudioMixer> mixer)
{
    m_outputGroup = std::move(group);
    m_mixer = std::move(mixer);
}

AudioSystem* AudioSource::System() const noexcept
{
    return GetGameObject().GetWorld().FindSystem<AudioSystem>();
}

bool AudioSource::CanPlay(const char* what) const
{
    if (!IsActiveAndEnabled())
    {
        Log::Warning(
            fmt::format("[Audio] {}: the audio source on \"{}\" is disabled", what, GetGameObject().Name()));
        return false;
    }
    return true;
}

void AudioSource::Play()
{
    PlayDelayed(0.0f);
}

void AudioSource::PlayDelayed(float seconds)
{
    // A refused call returns before StopVoice, so a sound already playing goes on.
    if (!CanPlay("Play") || !m_clip)
        return;
    // Gives up the old device channel first: AudioSystem::StartVoice ignores a voice that still
    // has one.
    StopVoice(m_main);
    m_main.clip = m_clip;
    m_main.loop = m_loop;
    m_main.volumeScale = 1.0f;
    StartVoice(m_main, std::max(0.0f, seconds));
}

void AudioSource::Stop()
{
    StopVoice(m_main);
    for (AudioVoice& v : m_oneShots)
        StopVoice(v);
    m_oneShots.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale)
{
    if (!CanPlay("PlayOneShot") || !clip)
        return;
    // The reference holds because nothing else is added to the vector before StartVoice returns.
    // The voice's loop flag keeps its default of false, so a one-shot always ends.
    AudioVoice& voice = m_oneShots.emplace_back();
    voice.clip = std::move(clip);
    voice.volumeScale = std::max(0.0f, volumeScale);
    StartVoice(voice, 0.0);
}

float AudioSource::EffectiveVolume(float volumeScale) const noexcept
{
    if (m_mute)
        return 0.0f;
    float gain = m_volume * volumeScale;
    if (!m_outputGroup.empty())
    {
        const AudioMixer* mixer = m_mixer.get();
        if (!mixer)
            if (AudioSystem* system = System())
                mixer = &system->Mixer();
        if (mixer)
            gain *= mixer->GroupGain(m_outputGroup);
    }
    // A group above 0 dB can push the product past 1: volume 0.5 through a group at 20 dB gives 5,
    // sent as 1.
    return std::min(gain, 1.0f);
}

void AudioSource::SetPan(float pan) noexcept
{
    m_pan = std::clamp(pan, -1.0f, 1.0f);
}

void AudioSource::StartVoice(AudioVoice& voice, double delay)
{
    voice.pan = m_pan;
    voice.position = 0.0;
    voice.delay = delay;
    voice.active = true;
    // A delayed voice takes no device channel yet; AdvanceVoice starts it once the delay has run
    // out.
    if (delay <= 0.0)
        if (AudioSystem* system = System())
            system->StartVoice(voice, EffectiveVolume(voice.volumeScale));
}

void AudioSource::StopVoice(AudioVoice& voice)
{
    if (AudioSystem* system = System())
        system->StopVoice(voice);
    voice.active = false;
    voice.position = 0.0;
    voice.delay = 0.0;
}

bool AudioSource::AdvanceVoice(AudioVoice& voice, double seconds)
{
    if (!voice.active)
        return false;
    if (voice.delay > 0.0)
    {
        voice.delay -= seconds;
        if (voice.delay > EndTolerance)
            return true;
        // With 0.01 s of delay left and a 0.02 s frame, delay becomes -0.01 and the clip moves on
        // by the remaining 0.01 s.
        seconds = -voice.delay; // the part of the frame after the delay ran out
        voice.delay = 0.0;
        if (AudioSystem* system = System())
            system->StartVoice(voice, EffectiveVolume(voice.volumeScale));
    }
    const double length = voice.clip->Length();
    voice.position += seconds;
    if (voice.position + EndTolerance >= length)
    {
        // An empty clip stops even when looping, which also keeps a zero length out of fmod below.
        if (!voice.loop || length <= 0.0)
        {
            StopVoice(voice);
            return false;
        }
        // Carries the overshoot into the next turn: a 2 s loop at 2.5 s continues at 0.5 s.
        // Wrapping just short of the end would leave a slightly negative position, hence the max.
        voice.position = std::max(0.0, std::fmod(voice.position + EndTolerance, length) - EndTolerance);
    }
    voice.pan = m_pan;
    // Sent each frame even if nothing changed, because the call also applies the pan and starts a
    // voice that was waiting for its clip to convert.
    if (AudioSystem* system = System())
        system->SetVoiceVolume(voice, EffectiveVolume(voice.volumeScale));
    return true;
}

void AudioSource::Advance(double seconds)
{
    AdvanceVoice(m_main, seconds);
    // The predicate has a side effect; erase_if applies it exactly once per element, so no
    // one-shot advances twice in a frame.
    std::erase_if(m_oneShots, [&](AudioVoice& v) { return !AdvanceVoice(v, seconds); });
}

void AudioSource::Awake()
{
    GetGameObject().GetWorld().GetSystem<AudioSystem>().Register(*this);
}

void AudioSource::OnEnable()
{
    // Applies at each enabling, not just the first; since OnDisable stopped the voice, the clip
    // plays from its start again.
    if (m_playOnAwake)
        Play();
}

void AudioSource::OnDisable()
{
    Stop();
}

} // namespace Engine
