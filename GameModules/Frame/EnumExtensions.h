#pragma once
// Cycling through an enumeration. C++ cannot list an enumeration's values, so an enumeration
// that is cycled declares them once:
//   template <> struct Game::EnumValues<Side> { static constexpr std::array values{Side::A, Side::B}; };

#include <algorithm>
#include <array>
#include <type_traits>

namespace Game
{

template <class E> struct EnumValues; // `values`: every value, in any order

template <class E>
concept ListedEnum = std::is_enum_v<E> && requires
{
    EnumValues<E>::values;
};

// The value that follows `src` in the order of the values, wrapping to the first after the last.
template <ListedEnum E> [[nodiscard]] constexpr E NextValue(E src) noexcept
{
    using U = std::underlying_type_t<E>;
    constexpr auto& values = EnumValues<E>::values;
    static_assert(std::size(values) > 0, "EnumValues lists no value");
    const E* next = nullptr;
    const E* first = &values[0];
    for (const E& v : values)
    {
        if (static_cast<U>(v) < static_cast<U>(*first))
            first = &v;
        if (static_cast<U>(v) > static_cast<U>(src) && (!next || static_cast<U>(v) < static_cast<U>(*next)))
            next = &v;
    }
    return next ? *next : *first;
}

} // namespace Game
