/*
 * Plays clips through AudioSource in a test world and follows play state, play time and volume as
 * frames advance. The main fixture runs each of its tests twice, with a dummy SDL device and with
 * none, so the expected results rest on game time and not on the sound hardware. Frames are
 * stepped by hand at 0.02 s each, which is where the frame counts in the tests come from. A last
 * test checks the pan range on a source that has no world.
 */
#include "Engine/Audio/AudioSource.h"

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

using namespace Engine;

// Every behaviour must read the same with the dummy device open and with no device at all.
class AudioSourceTest : public Testing::WorldTest, public ::testing::WithParamInterface<bool>
{
protected:
    AudioSourceTest()
    {
        // The final 0 keeps a driver that the environment has already chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioSystem::SetDeviceWanted(GetParam());
    }
    // The wish is static and outlives the fixture, so it is put back for the tests that follow.
    ~AudioSourceTest() override { AudioSystem::SetDeviceWanted(true); }

    // Half a second of a quiet tone.
    std::shared_ptr<const AudioClip> HalfSecond()
    {
        // 11025 samples at 22050 a second last 0.5 s. The ramp climbs from 0 to 4900 and starts
        // over every 50 samples.
        std::vector<int16_t> samples(11025);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((i % 50) * 100);
        return AudioClip::FromSamples("Tone", samples, 22050);
    }
    // Returns a source with its clip set but not yet playing; starting it is left to the test.
    AudioSource& Source(bool loop = false)
    {
        auto& source = GameObject::Create("Speaker").AddComponent<AudioSource>();
        source.SetClip(HalfSecond());
        source.SetLoop(loop);
        return source;
    }
    AudioSystem& System() { return World().GetSystem<AudioSystem>(); }
};

TEST_P(AudioSourceTest, DeviceOpensOnlyWhenWanted)
{
    Source();
    EXPECT_EQ(System().IsDeviceOpen(), GetParam());
}

TEST_P(AudioSourceTest, ASingleClipStopsAtItsEndAndALoopGoesRound)
{
    AudioSource& once = Source(false);
    AudioSource& looping = Source(true);
    once.Play();
    looping.Play();
    RunFrames(20); // 0.4 s
    EXPECT_TRUE(once.IsPlaying());
    EXPECT_NEAR(once.PlayTime(), 0.4f, 1e-4f);
    RunFrames(6); // 0.52 s
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(looping.IsPlaying());
    // The loop carries the remainder over its end: 0.52 s played less the 0.5 s clip leaves 0.02
    // s, not zero.
    EXPECT_NEAR(looping.PlayTime(), 0.02f, 1e-4f);
    // Two more seconds, four further rounds of the clip.
    RunFrames(100);
    EXPECT_TRUE(looping.IsPlaying());
    looping.Stop();
    EXPECT_FALSE(looping.IsPlaying());
}

// A long clip (music) converts for the device off the main thread: its play head runs from
// the first frame as any clip's does, the device plays it a few frames later, and stopping
// it before the device was ready keeps it silent.
TEST_P(AudioSourceTest, ALongClipReachesTheDeviceWithoutHoldingTheFrame)
{
    // SDL_mixer may only be asked while its device is open.
    const auto onDevice = [] { return GetParam() ? Mix_Playing(-1) : 0; };
    std::vector<int16_t> samples(22050 * 8); // eight seconds
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i % 64) * 40);
    auto& music = GameObject::Create("Music").AddComponent<AudioSource>();
    music.SetClip(AudioClip::FromSamples("Long", samples, 22050));
    music.SetLoop(true);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(onDevice(), 0) << "Play waited for the conversion";
    int frames = 0;
    // The sleep gives the conversion real time to finish while the frames move game time. The
    // limit of 1000 turns a conversion that never arrives into a failure instead of a hang.
    // Without a device the loop is skipped and frames stays 0.
    while (GetParam() && onDevice() == 0 && frames < 1000)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(onDevice(), GetParam() ? 1 : 0) << "after " << frames << " frames";
    EXPECT_TRUE(music.IsPlaying());
    // The play head counts from Play and not from the moment the device joined in: 12 frames of
    // waiting give 0.24 s.
    EXPECT_NEAR(music.PlayTime(), 0.02f * static_cast<float>(frames), 1e-3f);

    auto& stopped = GameObject::Create("Stopped").AddComponent<AudioSource>();
    stopped.SetClip(AudioClip::FromSamples("Other", samples, 22050));
    stopped.Play();
    // Stopped before a single frame has run, while the clip can't have reached the device yet.
    stopped.Stop();
    RunFrames(50);
    // The one channel still counted is the looping music; a second would be the stopped clip.
    EXPECT_EQ(onDevice(), GetParam() ? 1 : 0) << "the stopped clip reached the device";
}

TEST_P(AudioSourceTest, PlayingAgainRestartsFromTheStart)
{
    AudioSource& source = Source();
    source.Play();
    RunFrames(20);
    source.Play();
    // The head is back at zero at once, before the next frame runs.
    EXPECT_FLOAT_EQ(source.PlayTime(), 0.0f);
    RunFrames(20); // would have ended without the restart
    EXPECT_TRUE(source.IsPlaying());
}

TEST_P(AudioSourceTest, OneShotsOverlapAndLeaveTheMainClipAlone)
{
    AudioSource& source = Source();
    source.PlayOneShot(source.Clip());
    RunFrames(10);
    source.PlayOneShot(source.Clip(), 0.5f);
    // One-shots don't count as the source playing; that state belongs to the main clip.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.OneShotCount(), 2);
    // The second one-shot started at 0.2 s and ends at 0.7 s, so one is left at 0.52 s and none at
    // 0.72 s.
    RunFrames(16); // the first ends at 0.5 s
    EXPECT_EQ(source.OneShotCount(), 1);
    RunFrames(10);
    EXPECT_EQ(source.OneShotCount(), 0);
}

TEST_P(AudioSourceTest, DelayedPlayCountsAsPlayingWhileItWaits)
{
    AudioSource& source = Source();
    source.PlayDelayed(0.3f);
    // 0.2 s, still inside the 0.3 s delay, so the play head has not moved.
    RunFrames(10);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.PlayTime(), 0.0f);
    RunFrames(30); // 0.8 s: 0.3 waiting and 0.5 playing
    EXPECT_FALSE(source.IsPlaying());
}

TEST_P(AudioSourceTest, MutedSourceRunsSilentlyToItsEnd)
{
    AudioSource& source = Source();
    source.SetVolume(0.8f);
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.8f);
    source.SetMute(true);
    source.Play();
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.0f);
    RunFrames(20);
    EXPECT_TRUE(source.IsPlaying());
    // 0.52 s in all: the muted clip ends when an audible one would.
    RunFrames(6);
    EXPECT_FALSE(source.IsPlaying());
    // Muting hides the volume without overwriting it, so 0.8 returns.
    source.SetMute(false);
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.8f);
}

TEST_P(AudioSourceTest, OutputGroupTakesTheWorldMixersGain)
{
    AudioSource& music = Source(true);
    AudioSource& sound = Source();
    AudioSource& direct = Source();
    music.SetOutputGroup("Music");
    sound.SetOutputGroup("Sounds");
    System().Mixer().SetFloat("MusicVolume", -80.0f);
    System().Mixer().SetFloat("MasterVolume", -6.0206f);
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.0f);
    EXPECT_NEAR(sound.EffectiveVolume(), 0.5f, 1e-4f);
    // A source with no output group bypasses the mixer, the master volume included.
    EXPECT_FLOAT_EQ(direct.EffectiveVolume(), 1.0f);
    music.Play();
    // 0.6 s, longer than the clip, so the loop has gone round while silent.
    RunFrames(30);
    EXPECT_TRUE(music.IsPlaying()); // silenced by the mixer, not stopped
}

TEST_P(AudioSourceTest, DisablingStopsAndEnablingPlaysOnAwake)
{
    AudioSource& source = Source(true);
    source.SetPlayOnAwake(true);
    source.Play();
    source.PlayOneShot(source.Clip());
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    // Disabling drops the one-shots along with the main clip.
    EXPECT_EQ(source.OneShotCount(), 0);
    source.Play(); // refused while disabled
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(m_log.Contains("disabled"));
    // Play on awake is set, so enabling starts the clip without another call to Play.
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_P(AudioSourceTest, DestroyedSourcesLeaveTheSystem)
{
    // A loop does not end by itself, so this source is still playing when its object is destroyed.
    AudioSource& source = Source(true);
    source.Play();
    Destroy(source.GetGameObject());
    RunFrames(3); // the system must not advance the freed source
    AudioSource& other = Source();
    other.Play();
    RunFrames(1);
    EXPECT_TRUE(other.IsPlaying());
}

// Bool() supplies false and true, and the generator turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutDevice, AudioSourceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DummyDevice" : "NoDevice"; });

} // namespace

namespace
{

TEST(AudioSourcePanTest, ThePanStaysBetweenTheSpeakers)
{
    Engine::AudioSource source;
    const struct
    {
        float asked;
        // Values outside -1 to 1 are held at the nearer end: -3 becomes -1 and 2 becomes 1.
        float kept;
    } cases[] = {{0.0f, 0.0f}, {-0.5f, -0.5f}, {0.75f, 0.75f}, {-3.0f, -1.0f}, {2.0f, 1.0f}};
    for (const auto& c : cases)
    {
        source.SetPan(c.asked);
        EXPECT_FLOAT_EQ(c.kept, source.Pan()) << c.asked;
    }
}

} // namespace
