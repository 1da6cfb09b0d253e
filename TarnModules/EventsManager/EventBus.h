#pragma once
// The module's event bus: listeners by event type, optionally by event name, and bubbling
// through the declared type hierarchy. Sends made while a delivery runs are queued and
// delivered in order after it, bubbling included; the outermost Send returns once the queue
// is empty. Main thread only.

#include "TarnModules/EventsManager/IEventBus.h"

#include <deque>
#include <memory>
#include <unordered_map>

namespace TarnModules::EventsManager
{

class EventBus final : public IEventBus
{
public:
    static constexpr bool BUBBLING_ENABLED_BY_DEFAULT = false;

    EventBus();

    void Send(std::shared_ptr<IEvent> event) override;
    void SendWithName(std::shared_ptr<IEvent> event, std::string_view name) override;
    void AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper) override;
    void RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper) override;

    // The cached ancestry of an event type: base event classes nearest first, then interfaces.
    [[nodiscard]] static const std::vector<const EventTypeInfo*>&
    GetEventTypeHierarchy(const EventTypeInfo& type)
    {
        return type.hierarchy;
    }

private:
    [[nodiscard]] Sender& GetOrCreateSender(const EventTypeInfo& type);
    [[nodiscard]] Sender* GetSender(Engine::TypeKey type) const;
    void SendInternal(std::shared_ptr<IEvent> event);
    void ProcessQueue();
    void BubbleUp(IEvent& event);

    std::unordered_map<Engine::TypeKey, std::unique_ptr<Sender>, Engine::TypeKeyHash> m_senders;
    std::deque<std::shared_ptr<IEvent>> m_eventQueue;
    bool m_isSending = false;
};

} // namespace TarnModules::EventsManager
