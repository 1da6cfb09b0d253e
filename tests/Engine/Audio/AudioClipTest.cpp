/*
 * Loads the game's sounds by resource path and checks what a player would notice. A table drives
 * one parameterised test, which runs a clip through its format, length, loudness and edges and
 * then loads it again. Two plain tests follow, one on the size of the whole sound folder and one
 * on how a missing clip is reported.
 */
#include "Engine/Audio/AudioClip.h"

#include "Engine/Scenes/Resources.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{

using namespace Engine;

struct SoundCase
{
    // Resource path without an extension. It must begin with "Sounds/", because the test name is
    // cut from it.
    const char* path;
    float minSeconds;
    float maxSeconds;
};

class GameSoundTest : public ::testing::TestWithParam<SoundCase>
{
};

TEST_P(GameSoundTest, IsAShortAudibleMonoClip)
{
    const SoundCase c = GetParam();
    auto clip = AudioClip::Load(c.path);
    ASSERT_TRUE(clip) << c.path;
    EXPECT_EQ(clip->Format().channels, 1);
    EXPECT_EQ(clip->Format().sampleRate, 22050);
    EXPECT_EQ(clip->Format().bitsPerSample, 16);
    EXPECT_GE(clip->Length(), c.minSeconds);
    EXPECT_LE(clip->Length(), c.maxSeconds);
    auto samples = WavFile::ReadSamples(clip->WavBytes());
    ASSERT_TRUE(samples);
    const auto [lo, hi] = std::minmax_element(samples->begin(), samples->end());
    // Both sides are int so that std::max gets one type. A clip spanning -9000 to 5000 counts as
    // 9000 and passes.
    EXPECT_GT(std::max(-static_cast<int>(*lo), static_cast<int>(*hi)), 8000) << "too quiet";
    EXPECT_LT(std::abs(samples->front()), 200) << "starts with a click";
    EXPECT_LT(std::abs(samples->back()), 200) << "ends with a click";
    // Compares pointers, so the second load must hand back the same clip and not an equal copy.
    EXPECT_EQ(AudioClip::Load(c.path), clip) << "loaded twice";
}

// The name generator drops the seven characters of "Sounds/", as a slash is not allowed in a gtest
// name.
INSTANTIATE_TEST_SUITE_P(
    Sounds, GameSoundTest,
    ::testing::Values(SoundCase{"Sounds/Launch", 0.2f, 1.5f}, SoundCase{"Sounds/CannonShot", 0.2f, 1.5f},
                      SoundCase{"Sounds/SawGrind", 0.2f, 1.5f}, SoundCase{"Sounds/HarpoonThrow", 0.2f, 1.5f},
                      SoundCase{"Sounds/BumperThud", 0.1f, 1.0f}, SoundCase{"Sounds/Explosion", 0.5f, 2.5f},
                      SoundCase{"Sounds/Victory", 0.8f, 3.0f}, SoundCase{"Sounds/Defeat", 0.8f, 3.0f},
                      SoundCase{"Sounds/ButtonClick", 0.02f, 0.2f}, SoundCase{"Sounds/Refused", 0.1f, 0.5f},
                      // Long enough not to be heard repeating within a minute's match.
                      SoundCase{"Sounds/MusicLoop", 24.0f, 40.0f}),
    [](const auto& info) { return std::string(info.param.path).substr(7); });

TEST(AudioClipTest, AllSoundsTogetherStaySmall)
{
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Resources::Root() / "Sounds"))
        total += entry.file_size();
    // An empty folder would otherwise pass the upper limit.
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, 2u * 1024 * 1024);
}

TEST(AudioClipTest, MissingSoundIsNullAndReportedOnce)
{
    Testing::LogCapture log;
    EXPECT_FALSE(AudioClip::Load("Sounds/NoSuchSound"));
    // The repeat must fail too, yet add no second error to the log.
    EXPECT_FALSE(AudioClip::Load("Sounds/NoSuchSound"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Sounds/NoSuchSound"));
}

} // namespace
