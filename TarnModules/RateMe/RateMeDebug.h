#pragma once
// The module's log: every line of the rate-me flow carries its tag.

#include <exception>
#include <string_view>

namespace TarnModules::RateMe
{

class RateMeDebug
{
public:
    static constexpr std::string_view TAG = "<color=#7DB924>[Rate Me] </color>";

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    // Written unchanged.
    static void LogException(const std::exception_ptr& exception);
};

} // namespace TarnModules::RateMe
