#include "GameModules/Frame/EventBus.h"

#include "Engine/Core/Log.h"

#include <algorithm>

namespace Game
{

DefaultEventBus::~DefaultEventBus()
{
    // Handles held elsewhere must not reach back into a bus that is gone.
    for (auto& [type, list] : m_subscriptions)
        for (auto& subscription : list)
            subscription->Detach();
}

void DefaultEventBus::SubscribeErased(Engine::TypeKey type,
                                      std::shared_ptr<Detail::SubscriptionBase> subscription)
{
    List& list = m_subscriptions[type];
    list.push_back(std::move(subscription));
    // The outermost snapshot grows here, where subscribing allocates anyway, rather than on
    // the first post of an event that has more handlers than any before it.
    if (m_subscriptionsBuffer.capacity() < list.size())
        m_subscriptionsBuffer.reserve(std::max(list.size(), 2 * m_subscriptionsBuffer.capacity()));
}

bool DefaultEventBus::UnsubscribeErased(Engine::TypeKey type, const ISubscription* subscription)
{
    if (!subscription)
        throw std::invalid_argument("subscription");
    auto it = m_subscriptions.find(type);
    if (it == m_subscriptions.end())
        return false;
    List& list = it->second;
    auto found =
        std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == subscription; });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

DefaultEventBus::List& DefaultEventBus::SnapshotBuffer(int depth)
{
    if (depth == 0)
        return m_subscriptionsBuffer;
    // Separate heap blocks, so that growing this table never moves a snapshot in use.
    while (m_nestedBuffers.size() < static_cast<size_t>(depth))
        m_nestedBuffers.push_back(std::make_unique<List>());
    return *m_nestedBuffers[static_cast<size_t>(depth) - 1];
}

void DefaultEventBus::PostErased(Engine::TypeKey type, const void* record)
{
    auto it = m_subscriptions.find(type);
    if (it == m_subscriptions.end() || it->second.empty())
        return;

    // Each nesting depth dispatches over a snapshot of its own, so a handler that posts does
    // not disturb the dispatch still running; handlers that subscribe or unsubscribe change
    // the list, not the snapshot.
    List& snapshot = SnapshotBuffer(m_postDepth);
    snapshot.assign(it->second.begin(), it->second.end());
    struct DepthScope
    {
        int& depth;
        List& snapshot;
        ~DepthScope()
        {
            --depth;
            snapshot.clear(); // keeps the capacity, drops the references
        }
    } scope{++m_postDepth, snapshot};

    for (const auto& subscription : snapshot)
    {
        try
        {
            subscription->InvokeErased(record);
        }
        catch (...)
        {
            if (m_throwSubscriberExceptions)
                throw;
            Engine::Log::Exception(std::current_exception(),
                                   "Event handler of " + Engine::ShortTypeName(type));
        }
    }
}

} // namespace Game
