/*
 * Scales each frame by the make-up and by one gain shared by its channels, which keeps their
 * balance and carries over between Process calls.
 */
#include "Engine/Audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

// The step makes the release exponential: 0.25 s at 44100 Hz is 11025 frames, and after them about
// 63% of the way to unity is covered.
PeakLimiter::PeakLimiter(int sampleRate, int channels, float makeUp, float ceiling,
                         float releaseSeconds) noexcept
    : m_channels(std::max(channels, 1)), m_makeUp(makeUp), m_ceiling(std::clamp(ceiling, 0.01f, 1.0f)),
      m_releaseStep(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-4f) *
                                             static_cast<float>(std::max(sampleRate, 1)))))
{
}

void PeakLimiter::Process(int16_t* samples, size_t frames) noexcept
{
    constexpr float FULL = 32767.0f;
    const float ceiling = m_ceiling * FULL;
    for (size_t frame = 0; frame < frames; ++frame)
    {
        int16_t* s = samples + frame * static_cast<size_t>(m_channels);
        float peak = 0.0f;
        for (int c = 0; c < m_channels; ++c)
            peak = std::max(peak, std::fabs(static_cast<float>(s[c]) * m_makeUp));
        // Let go towards unity, but never let this frame's peak pass the ceiling.
        m_gain += (1.0f - m_gain) * m_releaseStep;
        // The ceiling is above zero, so a silent frame never divides by zero here.
        if (peak * m_gain > ceiling)
            m_gain = ceiling / peak;
        for (int c = 0; c < m_channels; ++c)
            s[c] = static_cast<int16_t>(
                std::lround(std::clamp(static_cast<float>(s[c]) * m_makeUp * m_gain, -FULL, FULL)));
    }
}

} // namespace Engine
