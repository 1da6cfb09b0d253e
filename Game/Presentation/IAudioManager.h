#pragma once
// The audio service: plays sound templates (object templates carrying an audio source), one
// reusable instance per template, and switches sound effects and music on and off.

#include "Engine/Scenes/Templates.h"

namespace Game
{

class IAudioManager
{
public:
    virtual ~IAudioManager() = default;

    [[nodiscard]] virtual bool SoundEnabled() const = 0;
    virtual void SetSoundEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool MusicEnabled() const = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
    // Starts the template's instance after `delay` seconds (at once for 0.001 s or less),
    // restarting it when it already plays.
    virtual void PlaySoundTemplate(const Engine::Template& soundTemplate, float delay) = 0;
    // The same, placed between the speakers: `pan` -1 left, 0 middle, 1 right. A service
    // without panning plays it in the middle.
    virtual void PlaySoundTemplateAt(const Engine::Template& soundTemplate, float delay, float pan)
    {
        (void)pan;
        PlaySoundTemplate(soundTemplate, delay);
    }
    // Stops the template's instance, if it has one.
    virtual void StopSoundTemplate(const Engine::Template& soundTemplate) = 0;
};

} // namespace Game
