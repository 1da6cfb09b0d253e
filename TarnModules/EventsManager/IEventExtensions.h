#pragma once
// The names events are sent with. One process-wide table maps an event object (by identity)
// to the name of its current send; an event without an entry is named by its type.

#include "TarnModules/EventsManager/IEvent.h"

#include <string>
#include <string_view>

namespace TarnModules::EventsManager
{

class IEventExtensions
{
public:
    static void SetName(const IEvent& event, std::string_view name);
    // The name in the table, or else the default name.
    [[nodiscard]] static std::string_view GetName(const IEvent& event);
    // The full name of the event object's run-time type.
    [[nodiscard]] static std::string_view GetDefaultName(const IEvent& event) noexcept;
    static void RemoveName(const IEvent& event);
    // `typeName`, or `typeName` + " " + `eventName` when the event name is not blank.
    [[nodiscard]] static std::string GetMetaDataName(std::string_view typeName, std::string_view eventName);
};

// True for an empty name or one of white space only.
[[nodiscard]] bool IsNullOrWhiteSpace(std::string_view text) noexcept;

} // namespace TarnModules::EventsManager
