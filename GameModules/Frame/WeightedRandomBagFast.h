#pragma once
// The fixed-capacity twin of WeightedRandomBag: its storage is allocated once, so a bag that
// is cleared and refilled every decision allocates nothing.

#include "Engine/Core/Random.h"
#include "GameModules/Frame/WeightedRandomBag.h"

#include <memory>
#include <stdexcept>

namespace Game
{

template <class T> class WeightedRandomBagFast
{
public:
    struct Entry
    {
        T value{};
        float accumulatedWeight = 0.0f; // running total up to and including this entry
    };

    explicit WeightedRandomBagFast(int maxSize)
        : m_entries(std::make_unique<Entry[]>(static_cast<size_t>(maxSize > 0 ? maxSize : 0))),
          m_maxSize(maxSize > 0 ? maxSize : 0)
    {
    }

    // Ignored below MINIMUM_BAG_WEIGHT; throws std::out_of_range past `maxSize` entries.
    void Add(T value, float weight)
    {
        if (weight < MINIMUM_BAG_WEIGHT)
            return;
        if (m_size >= m_maxSize)
            throw std::out_of_range("WeightedRandomBagFast: more entries than maxSize");
        m_accumulatedWeight += weight;
        m_entries[static_cast<size_t>(m_size)] = {std::move(value), m_accumulatedWeight};
        ++m_size;
    }

    // A value drawn from the process-wide generator; T{} for an empty bag.
    [[nodiscard]] T GetRandom() const
    {
        const float target = Engine::Random::Value() * m_accumulatedWeight;
        for (int i = 0; i < m_size; ++i)
            if (m_entries[static_cast<size_t>(i)].accumulatedWeight >= target)
                return m_entries[static_cast<size_t>(i)].value;
        return T{};
    }

    // Resets the counters only; the storage is kept.
    void Clear() noexcept
    {
        m_size = 0;
        m_accumulatedWeight = 0.0f;
    }

    [[nodiscard]] int Count() const noexcept { return m_size; }
    [[nodiscard]] int MaxSize() const noexcept { return m_maxSize; }

private:
    std::unique_ptr<Entry[]> m_entries;
    int m_maxSize;
    int m_size = 0; // entries in use
    float m_accumulatedWeight = 0.0f;
};

} // namespace Game
