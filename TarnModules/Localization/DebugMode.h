#pragma once
// Debug languages that replace every meaning with the content of a debug file of the same
// name: the identifiers, the reference texts, empty texts, or the longest translation.

#include <cstdint>
#include <string_view>

namespace TarnModules::Localization
{

enum class DebugMode : int32_t
{
    IDENTIFIERS = 0,
    SOURCES = 1,
    EMPTY = 2,
    LONGEST = 3,
};

// The member's name, which is also the name of the file it loads.
[[nodiscard]] constexpr std::string_view DebugModeName(DebugMode mode) noexcept
{
    switch (mode)
    {
    case DebugMode::IDENTIFIERS:
        return "IDENTIFIERS";
    case DebugMode::SOURCES:
        return "SOURCES";
    case DebugMode::EMPTY:
        return "EMPTY";
    case DebugMode::LONGEST:
        return "LONGEST";
    }
    return "IDENTIFIERS";
}

} // namespace TarnModules::Localization
