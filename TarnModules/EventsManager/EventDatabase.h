#pragma once
// A handle to the event database of one id. Handles are cheap; every handle with the same id
// shares one EventDatabaseInstance, created and loaded on first use and kept for the process.

#include "TarnModules/EventsManager/EventDatabaseInstance.h"
#include "TarnModules/EventsManager/IEventDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace TarnModules::EventsManager
{

class EventDatabase final : public IEventDatabase
{
public:
    // A blank id throws std::invalid_argument ("Please, pass in a valid id").
    explicit EventDatabase(std::string_view id);

    void Register(std::string_view eventName) override;
    [[nodiscard]] EventMetaData& GetMetaData(std::string_view eventName) override;
    void ResetMetaData(std::string_view eventName) override;
    void Save() override;
    [[nodiscard]] const std::vector<std::string>& GetAllRegisteredEvents();
    void ResetAllMetaData();

    [[nodiscard]] const std::string& id() const noexcept { return m_instance->id(); }

    // Forgets every loaded instance, so that the next handle of an id reads the stored text
    // again, as a new run would. Existing handles keep theirs.
    static void UnloadAllInstances();

private:
    std::shared_ptr<EventDatabaseInstance> m_instance;
};

} // namespace TarnModules::EventsManager
