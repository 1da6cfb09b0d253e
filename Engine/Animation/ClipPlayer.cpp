/*
 * Moves a time along a clip, poses the tree and then fires the events passed. Each step poses
 * before it fires, so callbacks see the new pose. Callbacks may call Start or Stop on this same
 * player or destroy it, so Start and Stop bump a generation counter, and Fire compares it after
 * each callback to end the step early.
 */
#include "Engine/Animation/ClipPlayer.h"

#include "Engine/Core/GameObject.h"

#include <algorithm>

namespace Engine
{
namespace
{
// Frame times are floats: 50 frames of 0.02 s fall just short of 1 s.
constexpr float TimeTolerance = 1e-5f;
} // namespace

void ClipPlayer::Start(std::shared_ptr<const AnimationClip> clip)
{
    ++m_generation;
    m_clip = std::move(clip);
    m_time = 0.0f;
    m_firstStep = true;
    m_playing = m_clip != nullptr;
}

void ClipPlayer::Stop() noexcept
{
    ++m_generation;
    m_playing = false;
}

void ClipPlayer::SetTime(float time) noexcept
{
    m_time = std::max(0.0f, time);
    // Jumping fires nothing by itself. Back at 0, the next step includes events at time 0 again.
    m_firstStep = m_time <= 0.0f;
}

float ClipPlayer::NormalizedTime() const noexcept
{
    const float length = m_clip ? m_clip->Length() : 0.0f;
    return length > 0.0f ? m_time / length : 1.0f;
}

void ClipPlayer::Sample(GameObject& root) const
{
    if (m_clip)
        m_clip->Sample(root, m_time);
}

bool ClipPlayer::Fire(GameObject& root, float from, float to, bool includeFrom,
                      const std::function<bool()>& stillAlive)
{
    const unsigned generation = m_generation;
    const auto clip = m_clip; // an event may replace the clip
    for (const AnimationEvent& e : clip->Events())
    {
        // Events are sorted by time, so the rest lie later still.
        if (e.time > to + TimeTolerance)
            break;
        if (e.time < from || (e.time == from && !includeFrom) || !e.callback)
            continue;
        e.callback(root);
        // The owner is asked first, because the counter is a member and must not be read once the
        // player is gone.
        if (!stillAlive() || generation != m_generation)
            return false;
    }
    return true;
}

ClipPlayer::Step ClipPlayer::Advance(GameObject& root, float seconds, const std::function<bool()>& stillAlive)
{
    if (!m_playing || !m_clip)
        return Step::Ended;
    const float length = m_clip->Length();
    float from = m_time;
    float now = m_time + std::max(0.0f, seconds);
    bool includeFrom = m_firstStep;
    m_firstStep = false;
    // A looping clip without length takes the path below and ends at once; here the loop would
    // never finish.
    if (m_clip->Wrap() == WrapMode::Loop && length > 0.0f)
    {
        // A long frame may pass the end several times; each pass fires the cycle's events.
        while (now + TimeTolerance >= length)
        {
            // With length 1, a step from 0.9 to 2.2 fires (0.9, 1], then [0, 1], and after the
            // loop [0, 0.2].
            m_time = length;
            m_clip->Sample(root, length);
            if (!Fire(root, from, length, includeFrom, stillAlive))
                return Step::Interrupted;
            // The tolerance lets a cycle end slightly early, which would leave a tiny negative
            // time.
            now = std::max(0.0f, now - length);
            from = 0.0f;
            includeFrom = true;
        }
        m_time = now;
        m_clip->Sample(root, now);
        return Fire(root, from, now, includeFrom, stillAlive) ? Step::Playing : Step::Interrupted;
    }
    const bool ends = now + TimeTolerance >= length;
    // Landing exactly on the length gives the true last pose.
    m_time = ends ? length : now;
    m_clip->Sample(root, m_time);
    if (ends)
        m_playing = false; // before the events, so that an end event may start another clip
    if (!Fire(root, from, m_time, includeFrom, stillAlive))
        return Step::Interrupted;
    return ends ? Step::Ended : Step::Playing;
}

} // namespace Engine
