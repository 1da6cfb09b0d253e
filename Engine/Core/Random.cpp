/*
 * Expands a 64-bit seed into four 32-bit words and draws numbers from them with shifts, xors and
 * rotations. Floats and ranged integers are all made from NextUInt, which moves the state on, so
 * equal seeds give equal results only for the same sequence of calls. The static functions share
 * one generator, seeded from the clock when first used.
 */
#include "Engine/Core/Random.h"

#include <chrono>

namespace Engine
{
namespace
{

uint64_t SplitMix64(uint64_t& x) noexcept
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) noexcept
{
    // k must be 1 to 31: a shift by 32 is undefined.
    return (x << k) | (x >> (32 - k));
}

} // namespace

void RandomGenerator::Seed(uint64_t seed) noexcept
{
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    m_state[0] = static_cast<uint32_t>(a);
    m_state[1] = static_cast<uint32_t>(a >> 32);
    m_state[2] = static_cast<uint32_t>(b);
    m_state[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would yield zeros forever.
    if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0)
        m_state[0] = 1;
}

uint32_t RandomGenerator::NextUInt() noexcept
{
    const uint32_t result = Rotl(m_state[1] * 5, 7) * 9;
    const uint32_t t = m_state[1] << 9;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = Rotl(m_state[3], 11);
    return result;
}

float RandomGenerator::Value() noexcept
{
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) noexcept
{
    return min + (max - min) * Value();
}

int RandomGenerator::Range(int min, int max) noexcept
{
    if (max <= min)
        return min;
    // Widened first, as max - min can overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales the draw by its high half: for 10 to 20, a draw of 0x80000000 gives 10 + 5 = 15.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
}

RandomGenerator& Random::Generator() noexcept
{
    static RandomGenerator generator(
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return generator;
}

void Random::Seed(uint64_t seed) noexcept
{
    Generator().Seed(seed);
}

uint64_t Random::SeedFromClock() noexcept
{
    const auto seed =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) %
        1000000000ull;
    Seed(seed);
    return seed;
}

} // namespace Engine
