/*
 * Keeps a tree of volume groups in a flat vector and works out linear gains from it. Groups refer
 * to their parent by index and parameters to their group by index, so groups are only appended,
 * never moved or removed. SetFloat and GetFloat reach a group through its parameter; GroupGain
 * climbs from a group to the root.
 */
#include "Engine/Audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

AudioMixer::AudioMixer()
{
    // The parent of -1 is what ends the climb in GroupGain.
    m_groups.push_back({std::string(MasterGroup), -1, 0.0f});
}

std::shared_ptr<AudioMixer> AudioMixer::CreateGeneral()
{
    auto mixer = std::make_shared<AudioMixer>();
    mixer->AddGroup(std::string(MusicGroup));
    mixer->AddGroup(std::string(SoundsGroup));
    // Groups must be added before this point, since ExposeParameter refuses an unknown group.
    mixer->ExposeParameter("MasterVolume", MasterGroup);
    mixer->ExposeParameter("MusicVolume", MusicGroup);
    mixer->ExposeParameter("SoundVolume", SoundsGroup);
    return mixer;
}

float AudioMixer::DecibelsToLinear(float decibels) noexcept
{
    // The formula would still give 0.0001 at -80 dB; the cut makes the bottom of the range truly
    // silent.
    if (decibels <= SilenceDecibels)
        return 0.0f;
    return std::pow(10.0f, std::min(decibels, MaxDecibels) / 20.0f);
}

float AudioMixer::LinearToDecibels(float gain) noexcept
{
    // The threshold is taken just above -80 dB because DecibelsToLinear gives 0 at -80 itself.
    // Zero and negative gains also stop here, before log10.
    if (gain <= DecibelsToLinear(SilenceDecibels + 1e-3f))
        return SilenceDecibels;
    return std::clamp(20.0f * std::log10(gain), SilenceDecibels, MaxDecibels);
}

bool AudioMixer::AddGroup(std::string name, std::string_view parent)
{
    const int parentIndex = FindGroup(parent);
    // A parent must already exist, so its index is lower than its child's and the tree cannot
    // contain a cycle.
    if (parentIndex < 0 || FindGroup(name) >= 0)
        return false;
    m_groups.push_back({std::move(name), parentIndex, 0.0f});
    return true;
}

bool AudioMixer::ExposeParameter(std::string parameter, std::string_view group)
{
    const int groupIndex = FindGroup(group);
    if (groupIndex < 0 || FindParameter(parameter))
        return false;
    m_parameters.push_back({std::move(parameter), groupIndex});
    return true;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels)
{
    const Parameter* p = FindParameter(parameter);
    // NaN is refused here because std::clamp would let it through into the group's volume.
    if (!p || std::isnan(decibels))
        return false;
    m_groups[static_cast<size_t>(p->group)].decibels = std::clamp(decibels, SilenceDecibels, MaxDecibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const
{
    const Parameter* p = FindParameter(parameter);
    if (!p)
        return false;
    decibels = m_groups[static_cast<size_t>(p->group)].decibels;
    return true;
}

int AudioMixer::FindGroup(std::string_view name) const noexcept
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == name)
            return static_cast<int>(i);
    return -1;
}

float AudioMixer::GroupGain(int group) const noexcept
{
    float gain = 1.0f;
    // With Master at -20 dB and Music at -20 dB, Music gets 0.1 * 0.1 = 0.01. One silent ancestor
    // makes the whole product 0.
    for (int g = group; g >= 0 && g < static_cast<int>(m_groups.size());
         g = m_groups[static_cast<size_t>(g)].parent)
        gain *= DecibelsToLinear(m_groups[static_cast<size_t>(g)].decibels);
    return gain;
}

// The result points into m_parameters, so it is good only until the next ExposeParameter.
const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const noexcept
{
    for (const Parameter& p : m_parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace Engine
