// The mix's limiter on signals of known shape: quiet ones pass raised by the make-up gain,
// loud ones never reach full scale, and the gain comes back after a peak.
#include "Engine/Audio/PeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int RATE = 44100;

// A stereo sine of `amplitude` (share of full scale) for `seconds`.
std::vector<int16_t> Sine(float amplitude, float seconds, float hertz = 440.0f)
{
    const size_t frames = static_cast<size_t>(seconds * RATE);
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const auto v =
            static_cast<int16_t>(std::lround(amplitude * 32767.0f * std::sin(6.2831853f * hertz * i / RATE)));
        out[2 * i] = v;
        out[2 * i + 1] = v;
    }
    return out;
}

int Peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST(PeakLimiterTest, QuietMixesPassRaisedAndLoudOnesStayUnderTheCeiling)
{
    const struct
    {
        const char* name;
        float amplitude; // of the mix as the mixer hands it over (at half master volume)
        bool limited;
    } cases[] = {{"one sound", 0.2f, false},
                 {"just under", 0.44f, false},
                 {"several at once", 0.8f, true},
                 {"clipped by the mixer", 1.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine::PeakLimiter limiter(RATE, 2);
        std::vector<int16_t> mix = Sine(c.amplitude, 0.2f);
        const std::vector<int16_t> before = mix;
        limiter.Process(mix.data(), mix.size() / 2);
        const int ceiling = static_cast<int>(limiter.Ceiling() * 32767.0f) + 1;
        EXPECT_LE(Peak(mix), ceiling);
        EXPECT_LT(Peak(mix), 32767) << "no full-scale sample";
        if (!c.limited)
            for (size_t i = 0; i < mix.size(); i += 97)
                EXPECT_NEAR(2.0f * before[i], mix[i], 1.0f) << i;
        else
            EXPECT_GT(Peak(mix), ceiling * 9 / 10) << "turned down to the ceiling, not below";
    }
}

TEST(PeakLimiterTest, TheGainComesBackAfterAPeak)
{
    Engine::PeakLimiter limiter(RATE, 2, 2.0f, 0.89f, 0.25f);
    std::vector<int16_t> loud = Sine(0.9f, 0.1f);
    limiter.Process(loud.data(), loud.size() / 2);
    EXPECT_LT(limiter.Gain(), 0.6f);
    std::vector<int16_t> quiet = Sine(0.1f, 1.5f);
    limiter.Process(quiet.data(), quiet.size() / 2);
    EXPECT_GT(limiter.Gain(), 0.99f) << "back to unity well after its release time";
    // No jump: the first quiet frames are still turned down.
    EXPECT_LT(Peak(quiet, 0, 2 * 441), static_cast<int>(0.2f * 32767.0f * 0.9f));
}

} // namespace
