#pragma once
// Weighted random choice: each value is drawn with probability proportional to its weight.

#include "Engine/Core/Random.h"

#include <cstddef>
#include <vector>

namespace Game
{

// Weights below this are ignored, so that a near-zero weight is never drawn.
inline constexpr float MINIMUM_BAG_WEIGHT = 0.0001f;

template <class T> class WeightedRandomBag
{
public:
    struct Entry
    {
        T value;
        float accumulatedWeight; // running total up to and including this entry
    };

    // Ignored when `weight` is below MINIMUM_BAG_WEIGHT (zero and negative weights too).
    void Add(T value, float weight)
    {
        if (weight < MINIMUM_BAG_WEIGHT)
            return;
        m_accumulatedWeight += weight;
        m_entries.push_back({std::move(value), m_accumulatedWeight});
    }

    // A value drawn from the process-wide generator; T{} for an empty bag.
    [[nodiscard]] T GetRandom() const
    {
        // Always draws, so that a seeded run stays in step whether the bag is empty or not.
        const float target = Engine::Random::Value() * m_accumulatedWeight;
        for (const Entry& entry : m_entries)
            if (entry.accumulatedWeight >= target)
                return entry.value;
        return T{};
    }

    void Clear() noexcept
    {
        m_entries.clear();
        m_accumulatedWeight = 0.0f;
    }

    [[nodiscard]] size_t Count() const noexcept { return m_entries.size(); }
    [[nodiscard]] float TotalWeight() const noexcept { return m_accumulatedWeight; }

private:
    std::vector<Entry> m_entries; // in the order added
    float m_accumulatedWeight = 0.0f;
};

} // namespace Game
