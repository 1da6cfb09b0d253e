#pragma once
// The world's audio: opens the SDL_mixer device when it can (SDL_AUDIODRIVER=dummy works
// without a sound card), keeps the general mixer, and once per frame moves every source's
// play heads on by the unscaled frame time and sends their volumes to the device. Without a
// device everything behaves the same, silently. The device's mix keeps headroom: the channels
// sum at half volume and a limiter raises the sum back without letting peaks clip.

#include "Engine/Audio/AudioMixer.h"
#include "Engine/Core/World.h"

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace Engine
{

class AudioClip;
class AudioSource;
class PeakLimiter;
struct AudioVoice;

class AudioSystem final : public ISystem
{
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Whether later audio systems try to open a device (the headless runner says no).
    static void SetDeviceWanted(bool wanted) noexcept;

    [[nodiscard]] bool IsDeviceOpen() const noexcept { return m_deviceOpen; }
    // The general mixer: "Master" with "Music" and "Sounds".
    [[nodiscard]] AudioMixer& Mixer() noexcept { return *m_mixer; }
    [[nodiscard]] const std::shared_ptr<AudioMixer>& SharedMixer() const noexcept { return m_mixer; }

    void Register(AudioSource& source);
    // Device side of a voice; all no-ops without a device.
    void StartVoice(AudioVoice& voice, float volume);
    void StopVoice(AudioVoice& voice);
    // Each frame of a playing voice; also starts one whose clip has finished converting.
    void SetVoiceVolume(AudioVoice& voice, float volume);

    void AfterUpdate() override;
    [[nodiscard]] int Order() const override { return 120; }

private:
    struct Converted
    {
        Mix_Chunk* chunk = nullptr;
        std::string error; // why the device cannot play it, when chunk is null
    };
    static Converted Convert(const AudioClip& clip);
    // The clip in the device's format: null when it cannot play, or while it converts.
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    [[nodiscard]] bool IsConverting(const AudioClip* clip) const;
    [[nodiscard]] int FreeChannel();
    void OpenDevice();
    void CloseDevice();

    World* m_world;
    bool m_deviceOpen = false;
    std::shared_ptr<AudioMixer> m_mixer;
    std::vector<Ref<AudioSource>> m_sources;
    struct ChunkEntry
    {
        std::shared_ptr<const AudioClip> clip; // kept so that the key stays unique
        Mix_Chunk* chunk = nullptr;
        std::future<Converted> converting; // valid while a long clip converts on a worker thread
    };
    std::unordered_map<const AudioClip*, ChunkEntry> m_chunks;
    std::vector<bool> m_channelBusy;        // channels are handed out by us, so none is shared
    std::unique_ptr<PeakLimiter> m_limiter; // the device's post-mix, while it is open
};

} // namespace Engine
