#pragma once
// A sound: the bytes of a 16-bit PCM WAV and its format. Clips load from resources/Sounds by
// resource path ("Sounds/CannonShot"); they are shared and cached per path. The audio system
// turns a clip into device data when a device is open; without one the clip's length still
// drives every source, so behaviour is the same headless.

#include "Engine/Audio/WavFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class AudioClip
{
public:
    AudioClip(std::string name, std::vector<uint8_t> wavBytes, const WavFormat& format);

    // The clip at `resourcePath` ("Sounds/CannonShot" -> resources/Sounds/CannonShot.wav), or
    // null when the file is missing or not a PCM WAV (logged once per path).
    [[nodiscard]] static std::shared_ptr<const AudioClip> Load(std::string_view resourcePath);
    // A mono clip made in memory.
    [[nodiscard]] static std::shared_ptr<const AudioClip>
    FromSamples(std::string name, std::span<const int16_t> samples, int sampleRate);
    // Forgets the cache (tests that swap the resource folder).
    static void ClearCache();

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] const WavFormat& Format() const noexcept { return m_format; }
    [[nodiscard]] float Length() const noexcept { return static_cast<float>(m_format.Seconds()); }
    [[nodiscard]] const std::vector<uint8_t>& WavBytes() const noexcept { return m_bytes; }

private:
    std::string m_name;
    std::vector<uint8_t> m_bytes;
    WavFormat m_format;
};

} // namespace Engine
