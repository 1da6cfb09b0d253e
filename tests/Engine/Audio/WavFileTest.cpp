/*
 * Encodes samples to WAV bytes in memory and parses them again, then damages a good file in
 * several ways to see which ones the parser refuses.
 */
#include "Engine/Audio/WavFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Engine::WavFile;

TEST(WavFileTest, EncodedSamplesReadBack)
{
    // Includes both ends of the 16-bit range, where a sign or rounding slip would show.
    const std::vector<int16_t> samples{0, 1000, -1000, 32767, -32768, 7};
    const std::vector<uint8_t> bytes = WavFile::Encode(samples, 22050);
    // A 44-byte header and 6 samples of 2 bytes make 56.
    ASSERT_EQ(bytes.size(), 44u + samples.size() * 2);
    auto format = WavFile::Parse(bytes);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->sampleRate, 22050);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->frames, 6);
    EXPECT_EQ(WavFile::ReadSamples(bytes), samples);
}

TEST(WavFileTest, RejectsWhatIsNotAPcmWav)
{
    std::vector<uint8_t> good = WavFile::Encode(std::vector<int16_t>(100, 5), 22050);
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    std::vector<uint8_t> compressed = good;
    compressed[20] = 3; // format tag 3: floating point
    // Thirty bytes end inside the format chunk, before any samples.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 30);
    for (const auto* bytes : {&notRiff, &compressed, &headerOnly})
        EXPECT_FALSE(WavFile::Parse(*bytes));
    EXPECT_FALSE(WavFile::Parse({}));
    // A data chunk cut short counts the whole frames that are there.
    std::vector<uint8_t> cut(good.begin(), good.end() - 11);
    ASSERT_TRUE(WavFile::Parse(cut));
    // 200 data bytes less 11 leave 189, which hold 94 whole two-byte frames and one spare byte.
    EXPECT_EQ(WavFile::Parse(cut)->frames, 94);
}

} // namespace
