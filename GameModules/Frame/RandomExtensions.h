#pragma once
// Draws on an explicit random generator (where a caller needs its own repeatable stream).

#include "Engine/Core/Math.h"
#include "Engine/Core/Random.h"

namespace Game
{

// Uniform in [0, 1), with 53 random bits.
[[nodiscard]] inline double NextDouble(Engine::RandomGenerator& random) noexcept
{
    const uint64_t high = random.NextUInt() >> 5; // 27 bits
    const uint64_t low = random.NextUInt() >> 6;  // 26 bits
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
}

// (max - min) * d + min, d uniform in [0, 1).
[[nodiscard]] inline double NextRange(Engine::RandomGenerator& random, double min, double max) noexcept
{
    return (max - min) * NextDouble(random) + min;
}

[[nodiscard]] inline float NextFloat(Engine::RandomGenerator& random) noexcept
{
    return static_cast<float>(NextDouble(random));
}

// A point of the square of half-side `radius` around the origin (not of a disc).
[[nodiscard]] inline Engine::Vector2 NextCircleVector2(Engine::RandomGenerator& random, float radius) noexcept
{
    const double d1 = NextDouble(random);
    const double d2 = NextDouble(random);
    return {static_cast<float>(2.0 * radius * (d1 - 0.5)), static_cast<float>(2.0 * radius * (d2 - 0.5))};
}

[[nodiscard]] inline bool NextCoinFlip(Engine::RandomGenerator& random) noexcept
{
    return NextDouble(random) >= 0.5;
}

} // namespace Game
