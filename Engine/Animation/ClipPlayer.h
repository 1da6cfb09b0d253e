#pragma once
// The play head of one clip, shared by Animation and Animator: advances, samples the pose and
// fires the events the head passes, each once. An event at time 0 fires on the first step,
// one at the clip's length when the head reaches the end (every cycle for a looping clip).

#include "Engine/Animation/AnimationClip.h"

#include <functional>
#include <memory>

namespace Engine
{

class ClipPlayer
{
public:
    enum class Step
    {
        Playing,
        Ended,       // a clip that plays once reached its end in this step
        Interrupted, // an event restarted, stopped or destroyed the player
    };

    void Start(std::shared_ptr<const AnimationClip> clip);
    void Stop() noexcept;
    [[nodiscard]] bool IsPlaying() const noexcept { return m_playing; }
    [[nodiscard]] const std::shared_ptr<const AnimationClip>& Clip() const noexcept { return m_clip; }
    [[nodiscard]] float Time() const noexcept { return m_time; }
    void SetTime(float time) noexcept;
    // Time over length; 1 for a clip without length.
    [[nodiscard]] float NormalizedTime() const noexcept;
    // `stillAlive` answers whether the owner survived an event callback.
    Step Advance(GameObject& root, float seconds, const std::function<bool()>& stillAlive);
    void Sample(GameObject& root) const;

private:
    // Fires events in (from, to], or [from, to] when `includeFrom`. False when interrupted.
    bool Fire(GameObject& root, float from, float to, bool includeFrom,
              const std::function<bool()>& stillAlive);

    std::shared_ptr<const AnimationClip> m_clip;
    float m_time = 0.0f;
    bool m_playing = false;
    bool m_firstStep = true;
    unsigned m_generation = 0; // bumped by every Start and Stop
};

} // namespace Engine
