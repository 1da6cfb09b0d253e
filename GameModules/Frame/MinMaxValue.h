#pragma once
// A float range with a uniform draw; embedded in configuration assets.

namespace Game
{

struct MinMaxValue
{
    float min = 0.0f;
    float max = 1.0f;

    // Uniform in [min, max], both ends possible, from the process-wide generator.
    [[nodiscard]] float GetRandom() const noexcept;
};

} // namespace Game
