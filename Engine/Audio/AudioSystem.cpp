#include "Engine/Audio/AudioSystem.h"

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/PeakLimiter.h"
#include "Engine/Core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Engine
{
namespace
{

bool g_deviceWanted = true;
constexpr int ChannelCount = 32;
constexpr int DeviceFrequency = 44100;
constexpr int DeviceChunkFrames = 1024; // about 23 ms of latency
// Clips at least this long (the music) convert to the device's format on a worker thread:
// resampling a half-minute loop takes tens of milliseconds, which start-up would otherwise wait.
constexpr float BackgroundConversionSeconds = 5.0f;

int ToMixVolume(float volume) noexcept
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The mixer sums at half volume and the limiter raises the mix back (see PeakLimiter).
constexpr float MIX_HEADROOM = 0.5f;

void LimitMix(void* limiter, Uint8* stream, int bytes)
{
    static_cast<PeakLimiter*>(limiter)->Process(reinterpret_cast<int16_t*>(stream),
                                                static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

// Equal-power pan: -1 all left, 0 both sides at 0.7, 1 all right.
void SetChannelPan(int channel, float pan)
{
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(255.0f * std::cos(angle))),
                   static_cast<Uint8>(std::lround(255.0f * std::sin(angle))));
}

} // namespace

AudioSystem::AudioSystem(World& world) : m_world(&world), m_mixer(AudioMixer::CreateGeneral())
{
    if (g_deviceWanted)
        OpenDevice();
}

AudioSystem::~AudioSystem()
{
    CloseDevice();
}

void AudioSystem::SetDeviceWanted(bool wanted) noexcept
{
    g_deviceWanted = wanted;
}

void AudioSystem::OpenDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log::Warning(fmt::format("[Audio] no audio device ({}); playing silently", SDL_GetError()));
        return;
    }
    if (Mix_OpenAudio(DeviceFrequency, MIX_DEFAULT_FORMAT, 2, DeviceChunkFrames) != 0)
    {
        Log::Warning(fmt::format("[Audio] cannot open the mixer ({}); playing silently", Mix_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(ChannelCount);
    m_channelBusy.assign(ChannelCount, false);
    int frequency = DeviceFrequency;
    Uint16 format = 0;
    int channels = 2;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (format == AUDIO_S16SYS)
    {
        Mix_MasterVolume(ToMixVolume(MIX_HEADROOM));
        m_limiter = std::make_unique<PeakLimiter>(frequency, channels, 1.0f / MIX_HEADROOM);
        Mix_SetPostMix(LimitMix, m_limiter.get());
    }
    else
        Log::Warning("[Audio] the device's sample format is not 16-bit: the mix is not limited");
    m_deviceOpen = true;
}

void AudioSystem::CloseDevice()
{
    if (!m_deviceOpen)
        return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [key, entry] : m_chunks)
    {
        if (entry.converting.valid())
            entry.chunk = entry.converting.get().chunk;
        Mix_FreeChunk(entry.chunk);
    }
    m_chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_deviceOpen = false;
}

void AudioSystem::Register(AudioSource& source)
{
    m_sources.emplace_back(source);
}

AudioSystem::Converted AudioSystem::Convert(const AudioClip& clip)
{
    const auto& bytes = clip.WavBytes();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    return {chunk, chunk ? std::string() : std::string(Mix_GetError())}; // SDL's errors are per thread
}

Mix_Chunk* AudioSystem::ChunkFor(const std::shared_ptr<const AudioClip>& clip)
{
    auto it = m_chunks.find(clip.get());
    if (it == m_chunks.end())
    {
        ChunkEntry entry{clip, nullptr, {}};
        if (clip->Length() >= BackgroundConversionSeconds)
            entry.converting = std::async(std::launch::async, [clip] { return Convert(*clip); });
        else if (Converted converted = Convert(*clip); converted.chunk)
            entry.chunk = converted.chunk;
        else
            Log::Error(fmt::format("[Audio] the device cannot play {} ({})", clip->Name(), converted.error));
        // A failed clip is remembered too, so that it is reported once.
        it = m_chunks.emplace(clip.get(), std::move(entry)).first;
    }
    ChunkEntry& entry = it->second;
    if (entry.converting.valid())
    {
        if (entry.converting.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        Converted converted = entry.converting.get();
        entry.chunk = converted.chunk;
        if (!entry.chunk)
            Log::Error(fmt::format("[Audio] the device cannot play {} ({})", clip->Name(), converted.error));
    }
    return entry.chunk;
}

bool AudioSystem::IsConverting(const AudioClip* clip) const
{
    const auto it = m_chunks.find(clip);
    return it != m_chunks.end() && it->second.converting.valid();
}

int AudioSystem::FreeChannel()
{
    for (size_t i = 0; i < m_channelBusy.size(); ++i)
        if (!m_channelBusy[i])
            return static_cast<int>(i);
    return -1;
}

void AudioSystem::StartVoice(AudioVoice& voice, float volume)
{
    if (!m_deviceOpen || !voice.clip || voice.channel >= 0)
        return;
    Mix_Chunk* chunk = ChunkFor(voice.clip);
    // Still converting: the voice runs on and reaches the device in a later frame (from the
    // clip's start; a loop's first turn is heard a few frames late).
    voice.waitingForDevice = !chunk && IsConverting(voice.clip.get());
    const int channel = chunk ? FreeChannel() : -1;
    if (channel < 0)
        return; // every channel busy: the voice still runs, unheard
    Mix_Volume(channel, ToMixVolume(volume));
    SetChannelPan(channel, voice.pan);
    if (Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) < 0)
        return;
    m_channelBusy[static_cast<size_t>(channel)] = true;
    voice.channel = channel;
}

void AudioSystem::StopVoice(AudioVoice& voice)
{
    voice.waitingForDevice = false;
    if (voice.channel < 0)
        return;
    if (m_deviceOpen)
    {
        Mix_HaltChannel(voice.channel);
        m_channelBusy[static_cast<size_t>(voice.channel)] = false;
    }
    voice.channel = -1;
}

void AudioSystem::SetVoiceVolume(AudioVoice& voice, float volume)
{
    if (voice.waitingForDevice)
        StartVoice(voice, volume);
    if (m_deviceOpen && voice.channel >= 0)
    {
        Mix_Volume(voice.channel, ToMixVolume(volume));
        SetChannelPan(voice.channel, voice.pan);
    }
}

void AudioSystem::AfterUpdate()
{
    const double seconds = m_world->GetTime().unscaledDeltaTime;
    // Sources register only from Awake, never from inside Advance, so the list is stable here.
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (AudioSource* source = m_sources[i].Get(); source && source->IsActiveAndEnabled())
            source->Advance(seconds);
    std::erase_if(m_sources, [](const Ref<AudioSource>& s) { return !s; });
}

} // namespace Engine
