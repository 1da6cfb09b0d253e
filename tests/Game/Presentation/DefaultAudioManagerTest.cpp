/*
 * Runs an audio manager made from its template inside a test world and checks its two switches,
 * the mixer levels they set, their storage, and its cache of sound instances. The fixture points
 * the data folder at an empty directory and installs a storage service before a manager exists,
 * since a manager takes its switches from what is stored. Tests then call the manager, let frames
 * of 0.02 s pass and read the mixer, the cached instances and the log. Reopen stands for a restart
 * of the game between two managers.
 */
#include "Game/Presentation/DefaultAudioManager.h"

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace Engine;
using Game::DefaultAudioManager;
using Game::IStorage;
using Game::Services;

class DefaultAudioManagerTest : public Testing::WorldTest
{
protected:
    // The order matters: the data root is set before the storage is made, so that the storage
    // works on this test's folder, and the templates are registered before Holder loads one.
    DefaultAudioManagerTest()
    {
        AudioSystem::SetDeviceWanted(false);
        // Test processes run side by side: the folder is this process's own.
        m_folder =
            std::filesystem::temp_directory_path() / ("naval_audio_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(reinterpret_cast<uintptr_t>(this)));
        // The name is built from the process id and the fixture's address, and both can come up
        // again, so leftovers under the same name are removed first.
        std::filesystem::remove_all(m_folder);
        DataFolder::SetRoot(m_folder);
        Services::Set<IStorage>(std::make_shared<Game::DefaultJsonStorage>());
        Game::RegisterAudioTemplates();
    }
    // The device wish, the services and the data root are shared by the whole process, so they are
    // put back for the next test. The folder is deleted last, once the root no longer points at
    // it.
    ~DefaultAudioManagerTest() override
    {
        Services::Clear();
        AudioSystem::SetDeviceWanted(true);
        DataFolder::SetRoot(Testing::TestDataRoot());
        std::filesystem::remove_all(m_folder);
    }

    // Makes a new manager on every call, so a test keeps the reference it got. A second call acts
    // as the next start of the game.
    DefaultAudioManager& Holder()
    {
        auto* manager = InstantiateAs<DefaultAudioManager>(Templates::Load("AudioManagerHolder"),
                                                           Vectors::Zero, IdentityRotation);
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // Closes the stored preferences and opens them again from the file, with a new storage.
    void Reopen()
    {
        // The lookup's answer is dropped; the call is there to make the preferences notice the
        // other folder and let go of what they hold. Without it the values could come from memory
        // and the file would go untested.
        DataFolder::SetRoot(m_folder / "elsewhere");
        (void)PlayerPrefs::HasKey("x");
        DataFolder::SetRoot(m_folder);
        Services::Set<IStorage>(std::make_shared<Game::DefaultJsonStorage>());
    }
    float Parameter(const char* name)
    {
        // Starts at a level that no test expects (they use 0, -80 and 5), so a failed read cannot
        // pass for a real 0 dB.
        float db = 1.0f;
        EXPECT_TRUE(World().GetSystem<AudioSystem>().Mixer().GetFloat(name, db));
        return db;
    }
    // A template with a clip of `seconds`, optionally looping.
    Template Sound(const std::string& path, float seconds, bool loop = false)
    {
        // The length comes from the sample count: 0.1 s at 22050 samples a second is about 2205
        // samples.
        std::vector<int16_t> samples(static_cast<size_t>(seconds * 22050), 100);
        auto clip = AudioClip::FromSamples(path, samples, 22050);
        Templates::Register(path,
                            [clip, loop](GameObject& root)
                            {
                                auto& source = root.AddComponent<AudioSource>();
                                source.SetClip(clip);
                                source.SetLoop(loop);
                            });
        return Templates::Load(path);
    }

    std::filesystem::path m_folder;
};

TEST_F(DefaultAudioManagerTest, FreshInstallationPlaysSoundAndMusic)
{
    DefaultAudioManager& manager = Holder();
    EXPECT_TRUE(manager.SoundEnabled());
    EXPECT_TRUE(manager.MusicEnabled());
    EXPECT_FLOAT_EQ(Parameter("SoundVolume"), 0.0f);
    EXPECT_FLOAT_EQ(Parameter("MusicVolume"), 0.0f);
    RunFrames(5);
    // The music plays from a source on a child object, unlike the sounds, which get instances of
    // their own templates.
    auto* music = manager.GetTransform().Find("Music")->GetGameObject().GetComponent<AudioSource>();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GT(music->EffectiveVolume(), 0.0f);
    // A short loop is heard repeating within the first minute of a match.
    ASSERT_NE(music->Clip(), nullptr);
    EXPECT_GT(music->Clip()->Length(), 20.0f);
    EXPECT_TRUE(music->Loop());
}

// The states given to the two switches; the expected levels and stored flags are derived from
// them.
struct SwitchCase
{
    bool sound;
    bool music;
};

class AudioSwitchTest : public DefaultAudioManagerTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(AudioSwitchTest, SwitchesAreStoredAndAppliedAgainAfterAReopen)
{
    const SwitchCase c = GetParam();
    DefaultAudioManager& first = Holder();
    first.SetSoundEnabled(c.sound);
    first.SetMusicEnabled(c.music);
    EXPECT_FLOAT_EQ(Parameter("SoundVolume"), c.sound ? 0.0f : -80.0f);
    EXPECT_FLOAT_EQ(Parameter("MusicVolume"), c.music ? 0.0f : -80.0f);
    // The storage keeps settings under a key derived from their type, so the raw JSON can be read
    // without going through the manager.
    const std::string key = Game::DefaultJsonStorage::DataKey(TypeKeyOf<Game::AudioManagerSettings>());
    const auto stored = nlohmann::json::parse(PlayerPrefs::GetString(key));
    // The stored flags are the inverse of the switches: sound off is written as soundDisabled
    // true.
    EXPECT_EQ(stored.at("soundDisabled"), !c.sound);
    EXPECT_EQ(stored.at("musicDisabled"), !c.music);

    // The first manager goes before the reopen, so what the second one knows can come only from
    // the file.
    DestroyImmediate(first.GetGameObject());
    Reopen();
    // 5 dB is neither the on level (0) nor the off level (-80), so the checks below fail unless
    // the second manager sets both parameters itself while starting.
    World().GetSystem<AudioSystem>().Mixer().SetFloat("SoundVolume", 5.0f);
    World().GetSystem<AudioSystem>().Mixer().SetFloat("MusicVolume", 5.0f);
    DefaultAudioManager& second = Holder();
    EXPECT_EQ(second.SoundEnabled(), c.sound);
    EXPECT_EQ(second.MusicEnabled(), c.music);
    EXPECT_FLOAT_EQ(Parameter("SoundVolume"), c.sound ? 0.0f : -80.0f);
    EXPECT_FLOAT_EQ(Parameter("MusicVolume"), c.music ? 0.0f : -80.0f);
}

// The four combinations show that neither switch overwrites the other, in the mixer or in the
// file.
INSTANTIATE_TEST_SUITE_P(Table, AudioSwitchTest,
                         ::testing::Values(SwitchCase{false, true}, SwitchCase{true, false},
                                           SwitchCase{false, false}, SwitchCase{true, true}));

TEST_F(DefaultAudioManagerTest, SameTemplateReusesItsInstanceAndRestartsIt)
{
    DefaultAudioManager& manager = Holder();
    const Template click = Templates::Load("Sounds/Victory");
    manager.PlaySoundTemplate(click, 0.0f);
    AudioSource* instance = manager.InstanceOf(click);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->OutputGroup(), "Sounds");
    RunFrames(10);
    // Ten frames are 0.2 s, so the play time is well above zero before the second play resets it.
    EXPECT_GT(instance->PlayTime(), 0.1f);
    manager.PlaySoundTemplate(click, 0.0f);
    // The same pointer and a count of one show that the second play rewound the existing instance
    // instead of adding another.
    EXPECT_EQ(manager.InstanceOf(click), instance);
    EXPECT_EQ(manager.CachedSoundCount(), 1);
    EXPECT_FLOAT_EQ(instance->PlayTime(), 0.0f);
    manager.StopSoundTemplate(click);
    EXPECT_FALSE(instance->IsPlaying());
    manager.StopSoundTemplate(Templates::Load("Sounds/Defeat")); // never played: nothing happens
}

TEST_F(DefaultAudioManagerTest, TwelfthTemplateDropsTheIdleInstancesFirst)
{
    DefaultAudioManager& manager = Holder();
    // Sounds 0 to 3 last 5 s and the other seven 0.1 s. After 0.2 s four are still playing and
    // seven are idle.
    for (int i = 0; i < 11; ++i)
        manager.PlaySoundTemplate(Sound("Test/Sound" + std::to_string(i), i < 4 ? 5.0f : 0.1f), 0.0f);
    RunFrames(10); // the short ones have ended
    EXPECT_EQ(manager.CachedSoundCount(), 11);
    manager.PlaySoundTemplate(Sound("Test/Twelfth", 0.1f), 0.0f);
    // The cleaning leaves the 4 playing instances, then the new sound is added: 4 + 1 = 5.
    EXPECT_EQ(manager.CachedSoundCount(), 5);
    EXPECT_TRUE(m_log.Contains("Cleaning cached sounds: 11 -> 4"));
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(manager.InstanceOf(Templates::Load("Test/Sound" + std::to_string(i))), nullptr);
    EXPECT_EQ(manager.InstanceOf(Templates::Load("Test/Sound7")), nullptr);
}

TEST_F(DefaultAudioManagerTest, TinyDelayPlaysAtOnceAndALongerOneWaits)
{
    DefaultAudioManager& manager = Holder();
    const Template now = Sound("Test/Now", 1.0f);
    const Template later = Sound("Test/Later", 1.0f);
    manager.PlaySoundTemplate(now, 0.001f);
    manager.PlaySoundTemplate(later, 0.5f);
    RunFrames(10);
    // The full 0.2 s has been played, so the delay of 0.001 s was treated as none.
    EXPECT_NEAR(manager.InstanceOf(now)->PlayTime(), 0.2f, 1e-4f);
    // A sound waiting for its delay already counts as playing; its play time of zero is what tells
    // it from one that is heard.
    EXPECT_TRUE(manager.InstanceOf(later)->IsPlaying());
    EXPECT_FLOAT_EQ(manager.InstanceOf(later)->PlayTime(), 0.0f);
    RunFrames(30);
    // 40 frames are 0.8 s; less the delay of 0.5 s, that leaves 0.3 s played.
    EXPECT_NEAR(manager.InstanceOf(later)->PlayTime(), 0.3f, 1e-4f);
}

// Covers a template whose object has no audio source and a path that was not registered. Both end
// in a logged error and leave the cache empty.
TEST_F(DefaultAudioManagerTest, ATemplateWithoutASourceIsReported)
{
    DefaultAudioManager& manager = Holder();
    Templates::Register("Test/Silent", [](GameObject&) {});
    manager.PlaySoundTemplate(Templates::Load("Test/Silent"), 0.0f);
    manager.PlaySoundTemplate(Templates::Load("Test/Unregistered"), 0.0f);
    EXPECT_EQ(manager.CachedSoundCount(), 0);
    EXPECT_EQ(m_log.Count(LogLevel::Error), 2);
}

} // namespace
