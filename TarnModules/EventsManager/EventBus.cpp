/*
 * Delivers events to listeners by run-time type. A send is validated, named if asked, and queued;
 * the outermost call then drains the queue. An event goes to the sender of its exact type, then,
 * if it bubbles, to those of its ancestors, and finally loses its name. Senders are created when a
 * listener is added for a type and looked up anew at each delivery. m_isSending tells the draining
 * call from sends made by listeners.
 */
#include "TarnModules/EventsManager/EventBus.h"

#include "TarnModules/EventsManager/EventsManagerDebug.h"
#include "TarnModules/EventsManager/IEventExtensions.h"

#include <stdexcept>
#include <string>

namespace TarnModules::EventsManager
{

bool IEvent::bubblesUp() const
{
    return EventBus::BUBBLING_ENABLED_BY_DEFAULT;
}

namespace Detail
{

bool IsValidEvent(const IEvent* event)
{
    if (event)
        return true;
    EventsManagerDebug::LogWarning("Can't send null events");
    return false;
}

bool IsValidName(std::string_view eventName)
{
    if (!IsNullOrWhiteSpace(eventName))
        return true;
    EventsManagerDebug::LogWarning("The event name can't be null or empty");
    return false;
}

bool IsValidListener(bool present)
{
    if (present)
        return true;
    EventsManagerDebug::LogWarning("The listener can't be null");
    return false;
}

bool IsValidListenerAndName(bool present, std::string_view eventName)
{
    // Stops at a missing listener, so one call logs at most one warning.
    return IsValidListener(present) && IsValidName(eventName);
}

} // namespace Detail

EventBus::EventBus()
{
    m_senders.reserve(100);
}

void EventBus::AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper)
{
    GetOrCreateSender(type).Add(std::move(wrapper));
}

void EventBus::RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper)
{
    // Looked up without creating: removing from a type that never had a listener does nothing.
    if (Sender* sender = GetSender(type.key))
        sender->Remove(wrapper);
}

void EventBus::Send(std::shared_ptr<IEvent> event)
{
    if (!Detail::IsValidEvent(event.get()))
        return;
    SendInternal(std::move(event));
}

void EventBus::SendWithName(std::shared_ptr<IEvent> event, std::string_view name)
{
    if (!Detail::IsValidEvent(event.get()) || !Detail::IsValidName(name))
        return;
    IEventExtensions::SetName(*event, name);
    SendInternal(std::move(event));
}

Sender& EventBus::GetOrCreateSender(const EventTypeInfo& type)
{
    // operator[] leaves a null pointer for a new type, filled below. The Sender lives on the heap,
    // so a rehash caused by a listener adding another type does not move a Sender that is
    // delivering.
    std::unique_ptr<Sender>& sender = m_senders[type.key];
    if (!sender)
        sender = std::make_unique<Sender>();
    return *sender;
}

Sender* EventBus::GetSender(Engine::TypeKey type) const
{
    auto it = m_senders.find(type);
    return it == m_senders.end() ? nullptr : it->second.get();
}

void EventBus::SendInternal(std::shared_ptr<IEvent> event)
{
    // An event type that does not name itself would be counted and matched under another
    // type's name: a programmer error, caught before anything is queued.
    const Engine::TypeKey runtimeType = Engine::RuntimeTypeKeyOf(*event);
    if (runtimeType != event->GetEventType().key)
        throw std::logic_error("event type " + Engine::FullTypeName(runtimeType) +
                               " does not override GetEventType() with its own EventTypeOf");
    m_eventQueue.push_back(std::move(event));
    // If a listener of A sends B and C, both calls stop here; the loop already running finishes A,
    // then delivers B and C.
    if (m_isSending)
        return;
    m_isSending = true;
    try
    {
        ProcessQueue();
    }
    catch (...)
    {
        // Without this reset, an exception escaping a delivery would leave every later send queued
        // and undelivered.
        m_isSending = false;
        throw;
    }
    m_isSending = false;
}

void EventBus::ProcessQueue()
{
    while (!m_eventQueue.empty())
    {
        const std::shared_ptr<IEvent> event = std::move(m_eventQueue.front());
        // Taken off before delivery, since listeners may append to the queue; the local pointer
        // keeps the event alive meanwhile.
        m_eventQueue.pop_front();
        if (Sender* sender = GetSender(Engine::RuntimeTypeKeyOf(*event)))
            sender->Send(*event);
        BubbleUp(*event);
        IEventExtensions::RemoveName(*event);
    }
}

void EventBus::BubbleUp(IEvent& event)
{
    if (!event.bubblesUp())
        return;
    // The hierarchy leaves out the event's own type, so its listeners are not called a second time
    // here.
    for (const EventTypeInfo* type : GetEventTypeHierarchy(event.GetEventType()))
        if (Sender* sender = GetSender(type->key))
            sender->Send(event);
}

} // namespace TarnModules::EventsManager
