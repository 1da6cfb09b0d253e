/*
 * Wraps another bus: a valid send is first registered in the event database and saved, then handed
 * on. Sends that fail the checks are not counted but are still forwarded, so the inner bus decides
 * what to do with them. Listener wrappers go straight to the inner bus and leave the database
 * untouched.
 */
#include "TarnModules/EventsManager/DatabasedEventBus.h"

#include <stdexcept>
#include <string>

namespace TarnModules::EventsManager
{

DatabasedEventBus::DatabasedEventBus(std::shared_ptr<IEventDatabase> database,
                                     std::shared_ptr<IEventBus> eventBus)
    : m_database(std::move(database)), m_eventBus(std::move(eventBus))
{
    if (!m_database || !m_eventBus)
        throw std::invalid_argument("DatabasedEventBus needs a database and a bus");
}

void DatabasedEventBus::Send(std::shared_ptr<IEvent> event)
{
    if (Detail::IsValidEvent(event.get()))
    {
        m_database->Register(IEventExtensions::GetDefaultName(*event));
        m_database->Save();
    }
    // Moved only here, because the name lookup above still reads the event.
    m_eventBus->Send(std::move(event));
}

void DatabasedEventBus::SendWithName(std::shared_ptr<IEvent> event, std::string_view name)
{
    if (Detail::IsValidEvent(event.get()) && Detail::IsValidName(name))
    {
        // A default name "Game.Events.ShipSunk" sent as "first" is counted under
        // "Game.Events.ShipSunk first", apart from its unnamed sends.
        std::string key(IEventExtensions::GetDefaultName(*event));
        key.append(" ").append(name);
        m_database->Register(key);
        m_database->Save();
    }
    m_eventBus->SendWithName(std::move(event), name);
}

void DatabasedEventBus::AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper)
{
    m_eventBus->AddWrapper(type, std::move(wrapper));
}

void DatabasedEventBus::RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper)
{
    m_eventBus->RemoveWrapper(type, wrapper);
}

} // namespace TarnModules::EventsManager
