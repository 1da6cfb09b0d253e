#pragma once
// How often and when each named event was registered, kept across runs.

#include "TarnModules/EventsManager/EventMetaData.h"

#include <string_view>

namespace TarnModules::EventsManager
{

class IEventDatabase
{
public:
    virtual ~IEventDatabase() = default;
    // One more registration of the event, now. A blank name is a programmer error.
    virtual void Register(std::string_view eventName) = 0;
    // The live record of the name, created empty when missing; it stays valid while any
    // handle of the database lives.
    [[nodiscard]] virtual EventMetaData& GetMetaData(std::string_view eventName) = 0;
    virtual void ResetMetaData(std::string_view eventName) = 0;
    // Writes the database when something changed since the last Save.
    virtual void Save() = 0;
};

} // namespace TarnModules::EventsManager
