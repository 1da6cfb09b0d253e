#pragma once
// A bus that counts every send in an event database before passing it to another bus. Only
// the event's exact type is counted, under its full name (and " " + the name of a named
// send); each counted send saves the database.

#include "TarnModules/EventsManager/IEventBus.h"
#include "TarnModules/EventsManager/IEventDatabase.h"
#include "TarnModules/EventsManager/IEventExtensions.h"

#include <memory>

namespace TarnModules::EventsManager
{

class DatabasedEventBus final : public IEventBus
{
public:
    // Both are required.
    DatabasedEventBus(std::shared_ptr<IEventDatabase> database, std::shared_ptr<IEventBus> eventBus);

    [[nodiscard]] IEventDatabase& database() const noexcept { return *m_database; }

    void Send(std::shared_ptr<IEvent> event) override;
    void SendWithName(std::shared_ptr<IEvent> event, std::string_view name) override;
    void AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper) override;
    void RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper) override;

    template <class T> [[nodiscard]] static std::string GetMetaDataName(std::string_view eventName = {})
    {
        return IEventExtensions::GetMetaDataName(EventTypeOf<T>().fullName, eventName);
    }
    // The counts of sends whose run-time type is exactly T.
    template <class T> [[nodiscard]] EventMetaData& GetMetaData(std::string_view eventName = {})
    {
        return m_database->GetMetaData(GetMetaDataName<T>(eventName));
    }
    template <class T> void ResetMetaData(std::string_view eventName = {})
    {
        m_database->ResetMetaData(GetMetaDataName<T>(eventName));
    }

private:
    std::shared_ptr<IEventDatabase> m_database;
    std::shared_ptr<IEventBus> m_eventBus;
};

} // namespace TarnModules::EventsManager
