#pragma once
// The WAV files of the game: RIFF, uncompressed 16-bit PCM. Read for a clip's length without
// an audio device, written by the sound generator.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Engine
{

struct WavFormat
{
    int channels = 1;
    int sampleRate = 22050; // frames per second
    int bitsPerSample = 16;
    int64_t frames = 0; // samples per channel

    [[nodiscard]] double Seconds() const noexcept
    {
        return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    }
};

class WavFile
{
public:
    // The format of a PCM WAV, or none for anything else (truncated, compressed, not RIFF).
    [[nodiscard]] static std::optional<WavFormat> Parse(std::span<const uint8_t> bytes);
    // The interleaved samples of a 16-bit PCM WAV, or none.
    [[nodiscard]] static std::optional<std::vector<int16_t>> ReadSamples(std::span<const uint8_t> bytes);
    // A mono 16-bit PCM WAV.
    [[nodiscard]] static std::vector<uint8_t> Encode(std::span<const int16_t> samples, int sampleRate);
};

} // namespace Engine
