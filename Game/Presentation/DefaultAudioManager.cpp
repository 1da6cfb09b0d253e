/*
 * Plays sound templates through cached audio sources, one per template path, and keeps the sound
 * and music switches in step with storage and the mixer. A play request may first sweep idle
 * sources, then reuses or instantiates its source and starts it. Until Awake runs, the switches
 * live in a default record, which Awake replaces with the stored one when storage is available
 * before applying both. The templates registered at the end build the manager object, its music
 * and the effects.
 */
#include "Game/Presentation/DefaultAudioManager.h"

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/IStorage.h"

#include <fmt/format.h>

namespace Game
{

void DefaultAudioManager::Configure(std::shared_ptr<Engine::AudioMixer> mixer,
                                    Engine::Transform* soundsContainer)
{
    m_generalAudioMixer = std::move(mixer);
    m_soundsContainer = soundsContainer;
}

void DefaultAudioManager::Awake()
{
    // The fallbacks fill only what Configure left null; RegisterAudioTemplates passes no mixer, so
    // its manager takes the shared one.
    if (!m_generalAudioMixer)
        m_generalAudioMixer = GetGameObject().GetWorld().GetSystem<Engine::AudioSystem>().SharedMixer();
    if (!m_soundsContainer)
        m_soundsContainer = &GetTransform();
    if (!GetTransform().Parent())
        Engine::KeepAcrossLoads(GetGameObject());
    // The stored record has to be in place before the setters below run, because they write into
    // m_settings and commit it. Without storage the default record stays in use.
    if (IStorage* storage = Services::Get<IStorage>())
        m_settings = storage->GetRef<AudioManagerSettings>();
    else
        Engine::Log::Error("[Audio] no storage service: the audio switches will not be kept");
    SetSoundEnabled(!m_settings->soundDisabled);
    SetMusicEnabled(!m_settings->musicDisabled);
}

void DefaultAudioManager::SetSoundEnabled(bool enabled)
{
    m_settings->soundDisabled = !enabled;
    CommitSettings();
    SetVolume(m_soundVolumeParameter, enabled);
}

void DefaultAudioManager::SetMusicEnabled(bool enabled)
{
    m_settings->musicDisabled = !enabled;
    CommitSettings();
    SetVolume(m_musicVolumeParameter, enabled);
}

void DefaultAudioManager::CommitSettings()
{
    if (IStorage* storage = Services::Get<IStorage>())
        storage->Commit<AudioManagerSettings>();
}

void DefaultAudioManager::SetVolume(const std::string& parameter, bool enabled)
{
    const float decibels = enabled ? 0.0f : Engine::AudioMixer::SilenceDecibels;
    // A missing mixer ends in the same warning as an unknown parameter; the switch's setting has
    // already been changed by then.
    if (!m_generalAudioMixer || !m_generalAudioMixer->SetFloat(parameter, decibels))
        Engine::Log::Warning(fmt::format("[Audio] the mixer has no parameter \"{}\"", parameter));
}

void DefaultAudioManager::DropIdleInstances()
{
    const size_t before = m_templateToInstance.size();
    m_buffer.clear();
    // Paths are collected first because erasing the current entry inside a range loop over the map
    // would invalidate its iterator. References to destroyed sources count as idle, so their
    // entries go too.
    for (const auto& [path, instance] : m_templateToInstance)
        if (!instance || !instance->IsPlaying())
            m_buffer.push_back(path);
    for (const std::string& path : m_buffer)
    {
        if (Engine::AudioSource* instance = m_templateToInstance[path].Get())
            Engine::Destroy(instance->GetGameObject());
        m_templateToInstance.erase(path);
    }
    m_buffer.clear();
    Engine::Log::Info(fmt::format("Cleaning cached sounds: {0} -> {1}", before, m_templateToInstance.size()));
}

Engine::AudioSource* DefaultAudioManager::InstanceOf(const Engine::Template& soundTemplate) const
{
    auto it = m_templateToInstance.find(soundTemplate.Path());
    // Null means either not cached or destroyed since; PlaySoundTemplateAt creates a new instance
    // in both cases.
    return it == m_templateToInstance.end() ? nullptr : it->second.Get();
}

void DefaultAudioManager::PlaySoundTemplate(const Engine::Template& soundTemplate, float delay)
{
    PlaySoundTemplateAt(soundTemplate, delay, 0.0f);
}

void DefaultAudioManager::PlaySoundTemplateAt(const Engine::Template& soundTemplate, float delay, float pan)
{
    if (!soundTemplate)
    {
        Engine::Log::Error("[Audio] PlaySoundTemplate: no such sound template");
        return;
    }
    // The check precedes the insertion, so with a limit of 10 the cache can reach 11 before the
    // next request sweeps it. Playing sources survive, so the size may stay above the limit. The
    // lookup must follow the sweep, which may destroy this very template's idle source.
    if (m_templateToInstance.size() > static_cast<size_t>(m_maxCachedSounds))
        DropIdleInstances();
    Engine::AudioSource* instance = InstanceOf(soundTemplate);
    if (!instance)
    {
        Engine::GameObject& object = Engine::Instantiate(soundTemplate, m_soundsContainer.Get());
        instance = object.GetComponentInChildren<Engine::AudioSource>();
        if (!instance)
        {
            Engine::Log::Error(
                fmt::format("[Audio] sound template {} has no audio source", soundTemplate.Path()));
            Engine::Destroy(object);
            return;
        }
        m_templateToInstance[soundTemplate.Path()] = instance;
    }
    // Set on every play because the source is reused: an earlier pan would otherwise carry over to
    // a centred sound.
    instance->SetPan(pan);
    // Delays up to 0.001, zero and negative ones included, start at once.
    if (delay > 0.001f)
        instance->PlayDelayed(delay);
    else
        instance->Play();
}

void DefaultAudioManager::StopSoundTemplate(const Engine::Template& soundTemplate)
{
    // The stopped source stays cached for reuse until a sweep finds it idle.
    if (Engine::AudioSource* instance = InstanceOf(soundTemplate))
        instance->Stop();
}

void RegisterAudioTemplates()
{
    Engine::Templates::Register(
        "AudioManagerHolder",
        [](Engine::GameObject& root)
        {
            Engine::GameObject& container = Engine::GameObject::Create("Sounds", &root.GetTransform());
            root.AddComponent<DefaultAudioManager>().Configure(nullptr, &container.GetTransform());
            auto& music =
                Engine::GameObject::Create("Music", &root.GetTransform()).AddComponent<Engine::AudioSource>();
            music.SetClip(Engine::AudioClip::Load("Sounds/MusicLoop"));
            music.SetLoop(true);
            music.SetOutputGroup(std::string(Engine::AudioMixer::MusicGroup));
            music.SetVolume(0.6f); // under the effects
            music.SetPlayOnAwake(true);
        });
    for (const char* name : {"Launch", "CannonShot", "SawGrind", "HarpoonThrow", "BumperThud", "Explosion",
                             "Victory", "Defeat", "ButtonClick", "Refused"})
    {
        // The same string names the template and its clip. The callback captures a copy, because
        // this one ends with the loop pass.
        const std::string path = std::string("Sounds/") + name;
        Engine::Templates::Register(path,
                                    [path](Engine::GameObject& root)
                                    {
                                        auto& source = root.AddComponent<Engine::AudioSource>();
                                        source.SetClip(Engine::AudioClip::Load(path));
                                        source.SetOutputGroup(std::string(Engine::AudioMixer::SoundsGroup));
                                    });
    }
}

} // namespace Game
