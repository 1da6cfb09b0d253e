#pragma once
// Type identity for the parts of the game that key on types: the service registry (exact
// type), the object tracker (runtime type), stores (type name) and the event buses.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace Engine
{

using TypeKey = std::type_index;

// Hashes a type by the address of its name. The standard hash reads the whole mangled name on
// every look-up, which the per-frame queries of the tracker and the buses cannot afford; the
// game is one program, where each type has exactly one name object.
struct TypeKeyHash
{
    [[nodiscard]] size_t operator()(const TypeKey& type) const noexcept
    {
        return std::hash<const void*>{}(static_cast<const void*>(type.name()));
    }
};

// Exact type test by the identity of the types' names, as TypeKeyHash: the standard comparison
// falls back to comparing the mangled strings whenever the types differ.
[[nodiscard]] inline bool SameType(const std::type_info& a, const std::type_info& b) noexcept
{
    return a.name() == b.name();
}

template <class T> [[nodiscard]] TypeKey TypeKeyOf() noexcept
{
    return TypeKey(typeid(T));
}

template <class T> [[nodiscard]] TypeKey RuntimeTypeKeyOf(const T& value) noexcept
{
    return TypeKey(typeid(value));
}

// The unqualified name of a type: "Game::ShipDock" -> "ShipDock", "Foo<Bar>" -> "Foo<Bar>".
// Computed once per type and cached; the only place that reads compiler type strings.
[[nodiscard]] const std::string& ShortTypeName(TypeKey type);

// The fully qualified, demangled name ("Game::ShipDock").
[[nodiscard]] const std::string& FullTypeName(TypeKey type);

template <class T> [[nodiscard]] const std::string& ShortTypeNameOf()
{
    return ShortTypeName(TypeKeyOf<T>());
}

} // namespace Engine
