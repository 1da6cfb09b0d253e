/*
 * Keeps the handlers in an immutable list behind an atomic pointer. Subscribe and Unsubscribe copy
 * the list, change the copy and swap it in, retrying when another thread was faster; Raise takes
 * no lock.
 */
#include "TarnModules/Localization/Notification.h"

namespace TarnModules::Localization
{

Notification::HandlerId Notification::Subscribe(std::function<void()> handler)
{
    const HandlerId id = m_nextId.fetch_add(1);
    auto shared = std::make_shared<const std::function<void()>>(std::move(handler));
    std::shared_ptr<const HandlerList> current = m_handlers.load();
    while (true)
    {
        auto next = std::make_shared<HandlerList>(*current);
        next->push_back({id, shared});
        // A failed exchange loads the newer list into `current`, so the next pass copies from that
        // and loses no one else's change.
        if (m_handlers.compare_exchange_weak(current, std::move(next)))
            return id;
    }
}

void Notification::Unsubscribe(HandlerId id)
{
    std::shared_ptr<const HandlerList> current = m_handlers.load();
    while (true)
    {
        auto next = std::make_shared<HandlerList>();
        for (const Entry& entry : *current)
            if (entry.id != id)
                next->push_back(entry);
        if (next->size() == current->size())
            return;
        if (m_handlers.compare_exchange_weak(current, std::move(next)))
            return;
    }
}

void Notification::Raise() const
{
    // Holding this list keeps its handlers alive, so one unsubscribed during the walk is still
    // called.
    const std::shared_ptr<const HandlerList> handlers = m_handlers.load();
    for (const Entry& entry : *handlers)
        (*entry.handler)();
}

} // namespace TarnModules::Localization
