/*
 * Turns WAV files, or samples already in memory, into shared read-only clips. Load looks the path
 * up in one process-wide map and only on a miss reads and parses the file, storing the outcome
 * whether or not it succeeded. FromSamples encodes its input to WAV bytes and bypasses the map.
 */
#include "Engine/Audio/AudioClip.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <unordered_map>

namespace Engine
{
namespace
{

// Null entries remember paths that failed, so that each is logged once.
std::unordered_map<std::string, std::shared_ptr<const AudioClip>>& Cache()
{
    // Built on first use, so the map exists even if a static initialiser elsewhere loads a clip.
    static std::unordered_map<std::string, std::shared_ptr<const AudioClip>> cache;
    return cache;
}

std::shared_ptr<const AudioClip> ReadClip(const std::string& path)
{
    std::filesystem::path file = Resources::Root() / path;
    // Appends instead of replacing an extension: "Step.1" becomes "Step.1.wav", while a path
    // already ending in ".wav" stays as it is.
    if (file.extension() != ".wav")
        file += ".wav";
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        Log::Error(fmt::format("[Audio] sound not found: {}", path));
        return nullptr;
    }
    // The extra parentheses around the first argument are needed; without them this line would
    // declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto format = WavFile::Parse(bytes);
    if (!format)
    {
        Log::Error(fmt::format("[Audio] not a PCM WAV file: {}", path));
        return nullptr;
    }
    return std::make_shared<AudioClip>(file.stem().string(), std::move(bytes), *format);
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<uint8_t> wavBytes, const WavFormat& format)
    : m_name(std::move(name)), m_bytes(std::move(wavBytes)), m_format(format)
{
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view resourcePath)
{
    auto& cache = Cache();
    std::string key(resourcePath);
    // A remembered failure returns null here, so a file added later is not seen until ClearCache.
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    auto clip = ReadClip(key);
    cache.emplace(std::move(key), clip);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, std::span<const int16_t> samples,
                                                        int sampleRate)
{
    std::vector<uint8_t> bytes = WavFile::Encode(samples, sampleRate);
    WavFormat format{1, sampleRate, 16, static_cast<int64_t>(samples.size())};
    return std::make_shared<AudioClip>(std::move(name), std::move(bytes), format);
}

void AudioClip::ClearCache()
{
    // Clips still held elsewhere live on; a later Load of the same path makes a separate object.
    Cache().clear();
}

} // namespace Engine
