/*
 * Checks the mixer's volume arithmetic from the bottom up. The decibel conversions are tested
 * alone first, then a parameter set on the general mixer is followed into the gain of its group
 * and the groups below it, and last a mixer is built by hand to see which groups and parameters
 * are refused.
 */
#include "Engine/Audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Engine::AudioMixer;

struct DecibelCase
{
    float decibels;
    float gain;
};

class DecibelTest : public ::testing::TestWithParam<DecibelCase>
{
};

TEST_P(DecibelTest, ConvertsBothWays)
{
    const DecibelCase c = GetParam();
    EXPECT_NEAR(AudioMixer::DecibelsToLinear(c.decibels), c.gain, 1e-4f);
    // The way back is limited at both ends: -120 dB becomes gain 0, which can only read back as
    // the silence level.
    const float back = std::max(c.decibels, AudioMixer::SilenceDecibels);
    EXPECT_NEAR(AudioMixer::LinearToDecibels(c.gain), std::min(back, AudioMixer::MaxDecibels), 1e-2f);
}

// Gain is 10^(dB/20), so -20 dB gives 0.1 and 20 dB gives 10. Zero has no finite logarithm, hence
// the floor.
INSTANTIATE_TEST_SUITE_P(Table, DecibelTest,
                         ::testing::Values(DecibelCase{0.0f, 1.0f}, DecibelCase{-80.0f, 0.0f},
                                           DecibelCase{-120.0f, 0.0f}, DecibelCase{-6.0206f, 0.5f},
                                           DecibelCase{-20.0f, 0.1f}, DecibelCase{-60.0f, 0.001f},
                                           DecibelCase{6.0206f, 2.0f}, DecibelCase{20.0f, 10.0f}));

TEST(AudioMixerTest, GeneralMixerExposesItsThreeVolumes)
{
    auto mixer = AudioMixer::CreateGeneral();
    for (const char* name : {"MasterVolume", "MusicVolume", "SoundVolume"})
    {
        // Starts at a value the mixer is not expected to hold, so a read that writes nothing shows
        // up.
        float db = 99.0f;
        ASSERT_TRUE(mixer->GetFloat(name, db)) << name;
        EXPECT_FLOAT_EQ(db, 0.0f) << name;
    }
    // A failed lookup must leave the caller's variable as it was.
    float untouched = 7.0f;
    EXPECT_FALSE(mixer->GetFloat("EffectsVolume", untouched));
    EXPECT_FALSE(mixer->SetFloat("EffectsVolume", -10.0f));
    EXPECT_FLOAT_EQ(untouched, 7.0f);
}

struct ApplyCase
{
    const char* parameter;
    float decibels;
    float stored; // after clamping
    float master;
    float music;
    float sounds;
};

class MixerApplyTest : public ::testing::TestWithParam<ApplyCase>
{
};

TEST_P(MixerApplyTest, AParameterSetsItsGroupAndEverythingUnderIt)
{
    const ApplyCase c = GetParam();
    auto mixer = AudioMixer::CreateGeneral();
    ASSERT_TRUE(mixer->SetFloat(c.parameter, c.decibels));
    float db = 0.0f;
    ASSERT_TRUE(mixer->GetFloat(c.parameter, db));
    EXPECT_FLOAT_EQ(db, c.stored);
    EXPECT_NEAR(mixer->GroupGain("Master"), c.master, 1e-4f);
    EXPECT_NEAR(mixer->GroupGain("Music"), c.music, 1e-4f);
    EXPECT_NEAR(mixer->GroupGain("Sounds"), c.sounds, 1e-4f);
}

// Gains multiply down the tree, so halving the master halves all three groups. The last two rows
// go out of range: -300 is stored as -80 and silences the sounds, 40 is stored as 20 and gives
// gain 10.
INSTANTIATE_TEST_SUITE_P(Table, MixerApplyTest,
                         ::testing::Values(ApplyCase{"SoundVolume", -80.0f, -80.0f, 1.0f, 1.0f, 0.0f},
                                           ApplyCase{"MusicVolume", -80.0f, -80.0f, 1.0f, 0.0f, 1.0f},
                                           ApplyCase{"MusicVolume", -6.0206f, -6.0206f, 1.0f, 0.5f, 1.0f},
                                           ApplyCase{"MasterVolume", -6.0206f, -6.0206f, 0.5f, 0.5f, 0.5f},
                                           ApplyCase{"MasterVolume", -80.0f, -80.0f, 0.0f, 0.0f, 0.0f},
                                           ApplyCase{"SoundVolume", -300.0f, -80.0f, 1.0f, 1.0f, 0.0f},
                                           ApplyCase{"SoundVolume", 40.0f, 20.0f, 1.0f, 1.0f, 10.0f}));

TEST(AudioMixerTest, GroupsNeedAKnownParentAndUniqueNames)
{
    AudioMixer mixer;
    EXPECT_TRUE(mixer.AddGroup("Sfx"));
    EXPECT_TRUE(mixer.AddGroup("Weapons", "Sfx"));
    // A taken name is refused even under the same parent.
    EXPECT_FALSE(mixer.AddGroup("Weapons", "Sfx"));
    EXPECT_FALSE(mixer.AddGroup("Orphan", "Nowhere"));
    EXPECT_TRUE(mixer.ExposeParameter("SfxVolume", "Sfx"));
    EXPECT_FALSE(mixer.ExposeParameter("SfxVolume", "Weapons"));
    EXPECT_FALSE(mixer.ExposeParameter("Other", "Nowhere"));
    mixer.SetFloat("SfxVolume", -20.0f);
    // Weapons has no parameter of its own, so the 0.1 comes wholly from its parent: 10^(-20/20).
    EXPECT_NEAR(mixer.GroupGain("Weapons"), 0.1f, 1e-5f);
    // An unknown group reads as unity gain.
    EXPECT_FLOAT_EQ(mixer.GroupGain("Nowhere"), 1.0f);
}

} // namespace
