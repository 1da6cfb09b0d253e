/*
 * Reads and writes WAV bytes in memory, assembling each number from single bytes so that the
 * host's byte order does not matter. Parse and ReadSamples share one scan, which finds the format
 * and the place of the samples and works out the frame count. Encode writes front to back, so it
 * computes the sizes before any sample.
 */
#include "Engine/Audio/WavFile.h"

#include <cstring>
#include <string_view>

namespace Engine
{
namespace
{

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) noexcept
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t ReadU16(std::span<const uint8_t> b, size_t at) noexcept
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool TagIs(std::span<const uint8_t> b, size_t at, std::string_view tag) noexcept
{
    return std::memcmp(b.data() + at, tag.data(), 4) == 0;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, std::string_view tag)
{
    out.insert(out.end(), tag.begin(), tag.end());
}

struct Chunks
{
    WavFormat format;
    size_t dataOffset = 0;
    size_t dataSize = 0;
};

// Walks the RIFF chunks for "fmt " and "data"; chunk sizes are padded to even lengths.
std::optional<Chunks> Scan(std::span<const uint8_t> b)
{
    if (b.size() < 12 || !TagIs(b, 0, "RIFF") || !TagIs(b, 8, "WAVE"))
        return std::nullopt;
    Chunks c;
    bool haveFormat = false;
    bool haveData = false;
    // The 8 bytes of a chunk's header must be present, which also keeps `body` within the buffer
    // for the subtraction below.
    for (size_t at = 12; at + 8 <= b.size();)
    {
        const size_t size = ReadU32(b, at + 4);
        const size_t body = at + 8;
        if (TagIs(b, at, "fmt ") && size >= 16 && body + 16 <= b.size())
        {
            if (ReadU16(b, body) != 1) // PCM only
                return std::nullopt;
            c.format.channels = ReadU16(b, body + 2);
            c.format.sampleRate = static_cast<int>(ReadU32(b, body + 4));
            c.format.bitsPerSample = ReadU16(b, body + 14);
            haveFormat = true;
        }
        else if (TagIs(b, at, "data"))
        {
            c.dataOffset = body;
            // A size past the end of the buffer is cut to the bytes present, which gives fewer
            // frames rather than a failure.
            c.dataSize = std::min(size, b.size() - body);
            haveData = true;
        }
        at = body + size + (size & 1u);
    }
    // Checked after the walk, as the two chunks may come in either order. Zero channels or bits
    // would make the division below divide by zero.
    if (!haveFormat || !haveData || c.format.channels <= 0 || c.format.bitsPerSample <= 0 ||
        c.format.sampleRate <= 0)
        return std::nullopt;
    // Bits round up to whole bytes: 12 bits take 2, so a stereo frame is 4 bytes and 1000 bytes
    // hold 250 frames.
    const size_t frameBytes = static_cast<size_t>(c.format.channels) * ((c.format.bitsPerSample + 7) / 8);
    c.format.frames = static_cast<int64_t>(c.dataSize / frameBytes);
    return c;
}

} // namespace

std::optional<WavFormat> WavFile::Parse(std::span<const uint8_t> bytes)
{
    auto chunks = Scan(bytes);
    if (!chunks)
        return std::nullopt;
    return chunks->format;
}

std::optional<std::vector<int16_t>> WavFile::ReadSamples(std::span<const uint8_t> bytes)
{
    auto chunks = Scan(bytes);
    if (!chunks || chunks->format.bitsPerSample != 16)
        return std::nullopt;
    // An odd last byte is dropped, so both bytes of every sample lie within the data.
    std::vector<int16_t> samples(chunks->dataSize / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(ReadU16(bytes, chunks->dataOffset + 2 * i));
    return samples;
}

std::vector<uint8_t> WavFile::Encode(std::span<const int16_t> samples, int sampleRate)
{
    const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    // Counts what follows this field: 100 samples are 200 bytes, so 236.
    PutU32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, 1); // mono
    PutU32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: two for one 16-bit channel.
    PutU32(out, static_cast<uint32_t>(sampleRate) * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataSize);
    for (int16_t s : samples)
        PutU16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace Engine
