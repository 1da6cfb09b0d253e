#pragma once
// The module's log: every line of the event bus and the event database carries its tag.

#include <exception>
#include <string_view>

namespace TarnModules::EventsManager
{

class EventsManagerDebug
{
public:
    static constexpr std::string_view TAG = "<color=#367FFE>[Events Manager] </color>";

    static void LogWarning(std::string_view message);
    // Written to the error log unchanged.
    static void LogException(const std::exception_ptr& exception);
};

} // namespace TarnModules::EventsManager
