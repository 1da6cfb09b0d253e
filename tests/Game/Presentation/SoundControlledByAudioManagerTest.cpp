/*
 * Checks that a component switches an audio source on or off by the audio manager's sound setting
 * when the component is enabled, and not when the setting changes later. LoopingSound builds a
 * source together with the component, in either order, and Reenable makes the component read the
 * setting again. Further tests take away the manager or the source, or point the component at a
 * source on another object.
 */
#include "Game/Presentation/SoundControlledByAudioManager.h"

#include "Engine/Audio/AudioClip.h"
#include "tests/Game/Presentation/AudioFixture.h"

#include <vector>

using namespace Engine;

namespace Testing
{
namespace
{

class SoundControlledByAudioManagerTest : public AudioTest
{
protected:
    // A looping, playing-on-awake source with the controller added before or after it.
    AudioSource& LoopingSound(bool controllerFirst)
    {
        GameObject& object = World().BuildObject(
            [controllerFirst](GameObject& root)
            {
                // Added first, the controller has no source beside it yet, so it can find one only
                // later than its own adding.
                if (controllerFirst)
                    root.AddComponent<Game::SoundControlledByAudioManager>();
                auto& source = root.AddComponent<AudioSource>();
                std::vector<int16_t> samples(22050, 100);
                source.SetClip(AudioClip::FromSamples("Test/Loop", samples, 22050));
                // Looped, so that the sound does not run out while frames pass and IsPlaying
                // depends on the switch alone.
                source.SetLoop(true);
                source.SetPlayOnAwake(true);
                if (!controllerFirst)
                    root.AddComponent<Game::SoundControlledByAudioManager>();
            },
            nullptr, Vectors::Zero, IdentityRotation, "Loop");
        return *object.GetComponent<AudioSource>();
    }
    // Switching off comes first because activating an object that is already active would enable
    // nothing anew.
    static void Reenable(GameObject& object)
    {
        object.SetActive(false);
        object.SetActive(true);
    }
};

TEST_F(SoundControlledByAudioManagerTest, TheSourceFollowsTheSwitchAtEachEnable)
{
    struct Case
    {
        bool soundEnabled;
        bool controllerFirst;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}})
    {
        // The setting has to be in place before the source is built, since the controller reads it
        // on being enabled.
        Audio().SetSoundEnabled(c.soundEnabled);
        AudioSource& source = LoopingSound(c.controllerFirst);
        RunFrames(3);
        auto* controller = source.GetComponent<Game::SoundControlledByAudioManager>();
        EXPECT_EQ(controller->Sound(), &source) << "taken from the same object";
        EXPECT_EQ(source.IsEnabled(), c.soundEnabled) << c.controllerFirst;
        EXPECT_EQ(source.IsPlaying(), c.soundEnabled) << c.controllerFirst;

        // A change is not seen at once, only at the next enable.
        Audio().SetSoundEnabled(!c.soundEnabled);
        RunFrames();
        EXPECT_EQ(source.IsEnabled(), c.soundEnabled) << c.controllerFirst;
        // For a case that began with sound on, the source is still enabled up to here, and this
        // step turns it off. For one that began with sound off, it starts the source.
        Reenable(source.GetGameObject());
        RunFrames();
        EXPECT_EQ(source.IsEnabled(), !c.soundEnabled) << c.controllerFirst;
        EXPECT_EQ(source.IsPlaying(), !c.soundEnabled) << c.controllerFirst;
        DestroyImmediate(source.GetGameObject());
    }
}

TEST_F(SoundControlledByAudioManagerTest, WithoutTheServiceOrASourceItLeavesThingsAlone)
{
    // Sound is off before the manager is removed, so a source that plays shows that the controller
    // left it alone.
    Audio().SetSoundEnabled(false);
    Game::Services::Set<Game::IAudioManager>(nullptr);
    AudioSource& source = LoopingSound(false);
    RunFrames();
    EXPECT_TRUE(source.IsEnabled());
    EXPECT_TRUE(source.IsPlaying());

    GameObject::Create("Bare").AddComponent<Game::SoundControlledByAudioManager>();
    // No frame has run since the component was added, so the message is written during the adding
    // itself.
    EXPECT_TRUE(m_log.Contains("needs an audio source on the same object"));
}

TEST_F(SoundControlledByAudioManagerTest, AnExplicitSourceOnAnotherObjectIsControlled)
{
    // This source has a controller of its own, but that one is not enabled again, so the later
    // changes come from the controller on the other object.
    AudioSource& source = LoopingSound(false);
    Audio().SetSoundEnabled(false);
    // The source is set within the build, before the controller is enabled. Otherwise it would
    // look on its own object, find none and log an error, which the count below rules out.
    GameObject& controller =
        World().BuildObject([&source](GameObject& root)
                            { root.AddComponent<Game::SoundControlledByAudioManager>().SetSound(&source); },
                            nullptr, Vectors::Zero, IdentityRotation, "Controller");
    EXPECT_FALSE(source.IsEnabled());
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0);
    Audio().SetSoundEnabled(true);
    Reenable(controller);
    EXPECT_TRUE(source.IsEnabled());
}

} // namespace
} // namespace Testing
