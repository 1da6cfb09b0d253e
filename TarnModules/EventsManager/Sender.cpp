/*
 * Compares, hashes and delivers type-erased listener entries, and runs one send over a set of
 * them. Send walks a snapshot, so a listener may add or remove entries during its own call without
 * disturbing the loop. Remove marks an entry as well as erasing it, because the mark is what
 * reaches an entry already in the snapshot.
 */
#include "TarnModules/EventsManager/Sender.h"

#include "TarnModules/EventsManager/EventsManagerDebug.h"
#include "TarnModules/EventsManager/IEventExtensions.h"

namespace TarnModules::EventsManager
{

bool ListenerWrapper::operator==(const ListenerWrapper& other) const noexcept
{
    if (m_kind != other.m_kind || m_eventName != other.m_eventName)
        return false;
    // Only the field of the entry's own kind is filled. Callbacks compare as stored bytes, and
    // bytes beyond a smaller callback stay zero on both sides.
    if (m_kind == Kind::Listener || m_kind == Kind::NamedListenerWrapper)
        return m_listener == other.m_listener;
    return m_callback == other.m_callback;
}

size_t ListenerWrapper::Hash() const noexcept
{
    if (m_kind == Kind::Listener || m_kind == Kind::CallbackWrapper)
        return m_hash;
    // One listener under the names "A" and "B" has the same m_hash, so the name is mixed in to
    // keep its entries apart.
    return m_hash ^ std::hash<std::string>{}(m_eventName);
}

void ListenerWrapper::Deliver(IEvent& event) const
{
    // The name is looked up at delivery, so it must be in the table before Send starts.
    if ((m_kind == Kind::NamedListenerWrapper || m_kind == Kind::NamedCallbackWrapper) &&
        IEventExtensions::GetName(event) != m_eventName)
        return;
    m_deliver(*this, event);
}

Sender::Sender()
{
    m_listeners.reserve(100);
}

void Sender::Add(ListenerWrapper wrapper)
{
    m_listeners.insert(std::make_shared<const ListenerWrapper>(std::move(wrapper)));
}

void Sender::Remove(const ListenerWrapper& wrapper)
{
    // A non-owning handle to the probe: looking up allocates nothing.
    const Entry probe(std::shared_ptr<void>(), &wrapper);
    if (auto it = m_listeners.find(probe); it != m_listeners.end())
    {
        (*it)->removed = true;
        m_listeners.erase(it);
    }
}

void Sender::Send(IEvent& event)
{
    // Nested sends are queued by the bus, so one delivery per sender runs at a time.
    m_delivering.assign(m_listeners.begin(), m_listeners.end());
    // The snapshot shares ownership, so an entry stays alive even when its own listener removes it
    // while running.
    for (const Entry& entry : m_delivering)
    {
        if (entry->removed)
            continue;
        try
        {
            entry->Deliver(event);
        }
        catch (...)
        {
            // A failed dynamic_cast to the listened type throws std::bad_cast and ends up here
            // too.
            EventsManagerDebug::LogException(std::current_exception());
        }
    }
    // Lets go of removed entries now but keeps the capacity for the next send.
    m_delivering.clear();
}

} // namespace TarnModules::EventsManager
