/*
 * Keeps clips under unique names and hands the one to play to a single ClipPlayer, which holds the
 * playback state. Play by name searches the list, while the default clip is held apart and starts
 * without a lookup. Update moves the player on by the frame's time, and poses and events come out
 * of that step.
 */
#include "Engine/Animation/Animation.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"

#include <algorithm>

namespace Engine
{

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name)
{
    if (!clip)
        return;
    if (name.empty())
        name = clip->Name();
    auto it = std::find_if(m_clips.begin(), m_clips.end(), [&](const Entry& e) { return e.name == name; });
    // A clip already playing goes on, as the player holds its own reference.
    if (it != m_clips.end())
        it->clip = std::move(clip);
    else
        m_clips.push_back({std::move(name), std::move(clip)});
}

std::shared_ptr<const AnimationClip> Animation::GetClip(std::string_view name) const
{
    for (const Entry& e : m_clips)
        if (e.name == name)
            return e.clip;
    return nullptr;
}

void Animation::SetClip(std::shared_ptr<const AnimationClip> clip)
{
    m_defaultClip = clip;
    if (clip && !GetClip(clip->Name()))
        AddClip(std::move(clip));
}

bool Animation::Play()
{
    if (!m_defaultClip)
        return false;
    m_player.Start(m_defaultClip);
    return true;
}

bool Animation::Play(std::string_view name)
{
    auto clip = GetClip(name);
    if (!clip)
        return false;
    m_player.Start(std::move(clip));
    return true;
}

void Animation::Stop()
{
    m_player.Stop();
}

bool Animation::IsPlaying(std::string_view name) const noexcept
{
    return m_player.IsPlaying() && m_player.Clip() && m_player.Clip()->Name() == name;
}

void Animation::Sample()
{
    m_player.Sample(GetGameObject());
}

void Animation::OnEnable()
{
    if (m_playAutomatically && m_defaultClip)
        Play();
}

void Animation::Update()
{
    if (!m_player.IsPlaying())
        return;
    // An event callback may destroy or disable this component, so the player asks through the Ref
    // after each callback.
    Ref<Animation> self(this);
    m_player.Advance(GetGameObject(), m_unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime(),
                     [&] { return self && self->IsActiveAndEnabled(); });
}

} // namespace Engine
