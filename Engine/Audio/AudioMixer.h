#pragma once
// A mixer: a tree of groups under "Master", each with a volume in decibels, and named
// parameters exposed to game code that set a group's volume. -80 dB is silence, 0 dB leaves
// the sound as it is. Sources name the group they play through.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class AudioMixer
{
public:
    static constexpr float SilenceDecibels = -80.0f;
    static constexpr float MaxDecibels = 20.0f;
    static constexpr std::string_view MasterGroup = "Master";
    static constexpr std::string_view MusicGroup = "Music";
    static constexpr std::string_view SoundsGroup = "Sounds";

    // Only the "Master" group.
    AudioMixer();
    // "Master" with "Music" and "Sounds" under it, exposed as "MasterVolume", "MusicVolume"
    // and "SoundVolume".
    [[nodiscard]] static std::shared_ptr<AudioMixer> CreateGeneral();

    // 0 for -80 dB and below, else 10^(dB / 20).
    [[nodiscard]] static float DecibelsToLinear(float decibels) noexcept;
    // -80 for silence, else 20 log10(gain), at most 20.
    [[nodiscard]] static float LinearToDecibels(float gain) noexcept;

    // False when the name is taken or the parent is unknown.
    bool AddGroup(std::string name, std::string_view parent = MasterGroup);
    // False when the parameter is taken or the group is unknown.
    bool ExposeParameter(std::string parameter, std::string_view group);

    // Sets the group behind an exposed parameter, clamped to [-80, 20] dB. False for an
    // unknown parameter.
    bool SetFloat(std::string_view parameter, float decibels);
    // False (and `decibels` untouched) for an unknown parameter.
    bool GetFloat(std::string_view parameter, float& decibels) const;

    // -1 when there is no such group.
    [[nodiscard]] int FindGroup(std::string_view name) const noexcept;
    // The linear gain of a group: its own times its ancestors'. 1 for an unknown group.
    [[nodiscard]] float GroupGain(int group) const noexcept;
    [[nodiscard]] float GroupGain(std::string_view name) const noexcept { return GroupGain(FindGroup(name)); }

private:
    struct Group
    {
        std::string name;
        int parent = -1;
        float decibels = 0.0f;
    };
    struct Parameter
    {
        std::string name;
        int group = 0;
    };
    [[nodiscard]] const Parameter* FindParameter(std::string_view name) const noexcept;

    std::vector<Group> m_groups; // index 0 is "Master"; parents come before children
    std::vector<Parameter> m_parameters;
};

} // namespace Engine
