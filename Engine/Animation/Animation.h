#pragma once
// An animation player on a game object: named clips, a default clip that can play by itself
// when the component is enabled, play by name, stop. Advanced in Update, in game time unless
// told otherwise; clip events call back with this object.

#include "Engine/Animation/ClipPlayer.h"
#include "Engine/Core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class Animation final : public Component
{
public:
    // Under its own name unless `name` is given; a clip of the same name is replaced.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    [[nodiscard]] std::shared_ptr<const AnimationClip> GetClip(std::string_view name) const;
    [[nodiscard]] int ClipCount() const noexcept { return static_cast<int>(m_clips.size()); }
    // The default clip (added to the clips too).
    void SetClip(std::shared_ptr<const AnimationClip> clip);
    [[nodiscard]] const std::shared_ptr<const AnimationClip>& Clip() const noexcept { return m_defaultClip; }
    void SetPlayAutomatically(bool play) noexcept { m_playAutomatically = play; }
    [[nodiscard]] bool PlayAutomatically() const noexcept { return m_playAutomatically; }
    void SetUnscaledTime(bool unscaled) noexcept { m_unscaled = unscaled; }

    // Plays the default clip from its start; false without one.
    bool Play();
    // Plays the named clip from its start; false (and nothing changes) for an unknown name.
    bool Play(std::string_view name);
    void Stop();
    [[nodiscard]] bool IsPlaying() const noexcept { return m_player.IsPlaying(); }
    [[nodiscard]] bool IsPlaying(std::string_view name) const noexcept;
    // The clip played last (also after it ended or was stopped), or null.
    [[nodiscard]] const std::shared_ptr<const AnimationClip>& CurrentClip() const noexcept
    {
        return m_player.Clip();
    }
    [[nodiscard]] float Time() const noexcept { return m_player.Time(); }
    void SetTime(float seconds) noexcept { m_player.SetTime(seconds); }
    // Applies the pose of the current clip at the current time, without events.
    void Sample();

    void OnEnable() override;
    void Update() override;

private:
    struct Entry
    {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
    };
    std::vector<Entry> m_clips;
    std::shared_ptr<const AnimationClip> m_defaultClip;
    ClipPlayer m_player;
    bool m_playAutomatically = true;
    bool m_unscaled = false;
};

} // namespace Engine
