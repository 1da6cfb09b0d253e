#pragma once
// The process-wide random generator. Unseeded (from the clock) by default; `--seed` seeds it
// so that whole matches repeat. The draws are computed here rather than by the standard
// distributions, whose results differ between standard libraries.

#include <cstdint>

namespace Engine
{

// A small, fast generator (xoshiro128**), usable on its own where a Part asks for an
// explicit generator.
class RandomGenerator
{
public:
    explicit RandomGenerator(uint64_t seed = 0x9E3779B97F4A7C15ull) noexcept { Seed(seed); }

    void Seed(uint64_t seed) noexcept;
    [[nodiscard]] uint32_t NextUInt() noexcept;
    // Uniform in [0, 1], both ends possible.
    [[nodiscard]] float Value() noexcept;
    // Uniform float in [min, max], both ends possible.
    [[nodiscard]] float Range(float min, float max) noexcept;
    // Uniform integer in [min, max); min when max <= min.
    [[nodiscard]] int Range(int min, int max) noexcept;
    // Uniform integer in [0, n); 0 when n <= 0.
    [[nodiscard]] int Index(int n) noexcept { return Range(0, n); }

private:
    uint32_t m_state[4]{};
};

class Random
{
public:
    static void Seed(uint64_t seed) noexcept;
    // Seeds from the clock; answers the seed used so that a run can be repeated.
    static uint64_t SeedFromClock() noexcept;

    [[nodiscard]] static float Value() noexcept { return Generator().Value(); }
    [[nodiscard]] static float Range(float min, float max) noexcept { return Generator().Range(min, max); }
    [[nodiscard]] static int Range(int min, int max) noexcept { return Generator().Range(min, max); }
    [[nodiscard]] static RandomGenerator& Generator() noexcept;
};

} // namespace Engine
