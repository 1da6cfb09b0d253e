#pragma once
// Keeps the device's mix under full scale. The mixer sums its channels at a lowered master
// volume (headroom), so that several loud sounds at once do not clip in the sum; the limiter
// then raises the mix back by `makeUp` and turns it down smoothly wherever a peak would pass
// the ceiling: it reacts at once to a peak and lets go over `releaseSeconds`.
//
// Runs on SDL's audio thread, on interleaved signed 16-bit frames; it keeps only its gain.

#include <cstddef>
#include <cstdint>

namespace Engine
{

class PeakLimiter
{
public:
    PeakLimiter(int sampleRate, int channels, float makeUp = 2.0f, float ceiling = 0.89f,
                float releaseSeconds = 0.25f) noexcept;

    // Limits `frames` frames of `channels` samples each, in place.
    void Process(int16_t* samples, size_t frames) noexcept;

    [[nodiscard]] float Gain() const noexcept { return m_gain; }
    [[nodiscard]] float Ceiling() const noexcept { return m_ceiling; }
    [[nodiscard]] float MakeUp() const noexcept { return m_makeUp; }

private:
    int m_channels;
    float m_makeUp;
    float m_ceiling;     // share of full scale the output never passes
    float m_releaseStep; // share of the way back to unity gain per frame
    float m_gain = 1.0f; // the limiter's own gain, at most 1
};

} // namespace Engine
