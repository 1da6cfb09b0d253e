#pragma once
// Random picks from lists, drawn from the process-wide generator.

#include "Engine/Core/Random.h"

#include <vector>

namespace Game
{

// A uniform index below the count; 0 for an empty list.
template <class T> [[nodiscard]] int GetRandomIndex(const std::vector<T>& source) noexcept
{
    return Engine::Random::Generator().Index(static_cast<int>(source.size()));
}

// An element at a uniform index, T{} (null) for an empty list; the list is not changed.
template <class T> [[nodiscard]] T TakeRandom(const std::vector<T>& source)
{
    if (source.empty())
        return T{};
    return source[static_cast<size_t>(GetRandomIndex(source))];
}

// Like TakeRandom, and the element is removed from the list.
template <class T> [[nodiscard]] T CutRandom(std::vector<T>& source)
{
    if (source.empty())
        return T{};
    const auto at = source.begin() + GetRandomIndex(source);
    T taken = std::move(*at);
    source.erase(at);
    return taken;
}

} // namespace Game
