/*
 * Keeps event names in a map keyed by the object's address and builds the names under which
 * metadata is filed. A lookup without an entry falls back to the full name of the type. The map
 * owns no events, so an entry must be removed before its event dies: a later event at the same
 * address would inherit the name.
 */
#include "TarnModules/EventsManager/IEventExtensions.h"

#include <cctype>
#include <unordered_map>

namespace TarnModules::EventsManager
{
namespace
{

std::unordered_map<const IEvent*, std::string>& NameTable()
{
    static std::unordered_map<const IEvent*, std::string> table(3);
    return table;
}

} // namespace

// Replaces an earlier name. A view that GetName took from the table points into the stored string,
// so it is good only until the next SetName or RemoveName for that event.
void IEventExtensions::SetName(const IEvent& event, std::string_view name)
{
    NameTable().insert_or_assign(&event, std::string(name));
}

std::string_view IEventExtensions::GetName(const IEvent& event)
{
    const auto& table = NameTable();
    if (auto it = table.find(&event); it != table.end())
        return it->second;
    return GetDefaultName(event);
}

std::string_view IEventExtensions::GetDefaultName(const IEvent& event) noexcept
{
    return event.GetEventType().fullName;
}

void IEventExtensions::RemoveName(const IEvent& event)
{
    NameTable().erase(&event);
}

std::string IEventExtensions::GetMetaDataName(std::string_view typeName, std::string_view eventName)
{
    // "A.B" with "Hit" gives "A.B Hit"; "A.B" with a name of spaces gives just "A.B".
    if (IsNullOrWhiteSpace(eventName))
        return std::string(typeName);
    std::string name;
    name.reserve(typeName.size() + 1 + eventName.size());
    name.append(typeName).append(" ").append(eventName);
    return name;
}

bool IsNullOrWhiteSpace(std::string_view text) noexcept
{
    // std::isspace is undefined for negative values, hence the cast for characters above 127.
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace TarnModules::EventsManager
