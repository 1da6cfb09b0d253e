#pragma once
// Key-based minimum and maximum over sequences, and lazy shuffles: the permutation is drawn
// while the sequence is read, so a reader that stops after a few elements pays for a few.

#include "Engine/Core/Random.h"

#include <functional>
#include <iterator>
#include <ranges>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Game
{

namespace Detail
{
template <class Range, class Evaluate, class Better>
[[nodiscard]] std::ranges::range_value_t<Range> SelectBy(Range&& source, Evaluate&& evaluate, Better better)
{
    auto it = std::ranges::begin(source);
    const auto end = std::ranges::end(source);
    if (it == end)
        return {};
    auto best = it;
    auto bestKey = std::invoke(evaluate, *it);
    for (++it; it != end; ++it)
    {
        auto key = std::invoke(evaluate, *it);
        if (better(key, bestKey)) // strict: on equal keys the earliest element stays
        {
            best = it;
            bestKey = std::move(key);
        }
    }
    return *best;
}
} // namespace Detail

// The element with the greatest key; the earliest on ties; a default (null) value when empty.
template <std::ranges::forward_range Range, class Evaluate>
[[nodiscard]] std::ranges::range_value_t<Range> MaxBy(Range&& source, Evaluate&& evaluate)
{
    return Detail::SelectBy(source, evaluate, [](const auto& a, const auto& b) { return b < a; });
}

// The element with the smallest key; the earliest on ties; a default (null) value when empty.
template <std::ranges::forward_range Range, class Evaluate>
[[nodiscard]] std::ranges::range_value_t<Range> MinBy(Range&& source, Evaluate&& evaluate)
{
    return Detail::SelectBy(source, evaluate, [](const auto& a, const auto& b) { return a < b; });
}

// Reads a list in a lazily drawn random order, permuting the list as it goes. Each step
// draws k in [0, i], yields the element at k, and on the next step swaps positions k and i.
// Reading everything leaves the list in the yielded order reversed. A single-pass range.
template <class T> class ShuffleIterator
{
public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    ShuffleIterator() = default;
    explicit ShuffleIterator(std::vector<T>& list) : m_list(&list), m_i(static_cast<int>(list.size()) - 1)
    {
        if (m_i >= 0)
            Draw();
    }

    // Valid until the next step.
    const T& operator*() const { return (*m_list)[static_cast<size_t>(m_k)]; }
    ShuffleIterator& operator++()
    {
        if (m_i > 0)
        {
            std::vector<T>& list = *m_list;
            std::swap(list[static_cast<size_t>(m_k)], list[static_cast<size_t>(m_i)]);
            --m_i;
            Draw();
        }
        else
            m_i = -1; // the element at 0 was the last
        return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const ShuffleIterator& it, std::default_sentinel_t) noexcept { return it.m_i < 0; }

private:
    void Draw() { m_k = m_i > 0 ? Engine::Random::Range(0, m_i + 1) : 0; }

    std::vector<T>* m_list = nullptr;
    int m_i = -1; // the position the yielded element moves to; -1 once done
    int m_k = 0;  // the position of the element yielded now
};

// A lazy shuffle over the given list itself.
template <class T> class ShuffleModifyingView : public std::ranges::view_interface<ShuffleModifyingView<T>>
{
public:
    explicit ShuffleModifyingView(std::vector<T>& list) : m_list(&list) {}
    [[nodiscard]] ShuffleIterator<T> begin() const { return ShuffleIterator<T>(*m_list); }
    [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

private:
    std::vector<T>* m_list;
};

// A lazy shuffle over its own copy of a sequence.
template <class T> class ShuffleView : public std::ranges::view_interface<ShuffleView<T>>
{
public:
    explicit ShuffleView(std::vector<T> copy) : m_copy(std::move(copy)) {}
    [[nodiscard]] ShuffleIterator<T> begin() { return ShuffleIterator<T>(m_copy); }
    [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

private:
    std::vector<T> m_copy;
};

// Shuffles the list in place as the sequence is read.
template <class T> [[nodiscard]] ShuffleModifyingView<T> ShuffleModifying(std::vector<T>& source)
{
    return ShuffleModifyingView<T>(source);
}
// Throws std::invalid_argument("source") for null.
template <class T> [[nodiscard]] ShuffleModifyingView<T> ShuffleModifying(std::vector<T>* source)
{
    if (!source)
        throw std::invalid_argument("source");
    return ShuffleModifyingView<T>(*source);
}

// Shuffles a copy; the source is not changed.
template <std::ranges::input_range Range>
[[nodiscard]] ShuffleView<std::ranges::range_value_t<Range>> Shuffle(const Range& source)
{
    using T = std::ranges::range_value_t<Range>;
    return ShuffleView<T>(std::vector<T>(std::ranges::begin(source), std::ranges::end(source)));
}
// Throws std::invalid_argument("source") for null.
template <class T> [[nodiscard]] ShuffleView<T> Shuffle(const std::vector<T>* source)
{
    if (!source)
        throw std::invalid_argument("source");
    return ShuffleView<T>(*source);
}

} // namespace Game
