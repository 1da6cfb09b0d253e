#pragma once
// A headless world with the game's audio service: the storage in a temporary folder, the
// sound templates, the "AudioManagerHolder" instantiated and registered as IAudioManager.
// Tests check what plays through the manager's instances.

#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Platform/DataFolder.h"
#include "Game/Presentation/DefaultAudioManager.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Testing
{

class AudioTest : public UiTest
{
protected:
    AudioTest()
    {
        Engine::AudioSystem::SetDeviceWanted(false);
        m_folder = std::filesystem::temp_directory_path() /
                   ("naval_sounds_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                    std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        Engine::DataFolder::SetRoot(m_folder);
        Game::Services::Set<Game::IStorage>(std::make_shared<Game::DefaultJsonStorage>());
        Game::RegisterAudioTemplates();
        m_audio = Engine::InstantiateAs<Game::DefaultAudioManager>(
            Engine::Templates::Load("AudioManagerHolder"), Engine::Vectors::Zero, Engine::IdentityRotation);
        Game::Services::SetUnowned<Game::IAudioManager>(m_audio);
    }
    ~AudioTest() override
    {
        Game::Services::Clear();
        Engine::AudioSystem::SetDeviceWanted(true);
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
        std::filesystem::remove_all(m_folder);
    }

    Game::DefaultAudioManager& Audio() { return *m_audio; }
    // The manager's instance of "Sounds/<name>", or null when it was never played.
    Engine::AudioSource* Instance(const std::string& name)
    {
        return m_audio->InstanceOf(Engine::Templates::Load("Sounds/" + name));
    }
    bool IsPlaying(const std::string& name)
    {
        const Engine::AudioSource* source = Instance(name);
        return source && source->IsPlaying();
    }

private:
    std::filesystem::path m_folder;
    Game::DefaultAudioManager* m_audio = nullptr;
};

} // namespace Testing
