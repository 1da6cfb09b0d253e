#include "GameModules/Frame/EventBus.h"

#include <algorithm>

namespace Game
{

SubscriptionPtr DefaultEventBus::SubscribeErased(Engine::TypeKey type, std::shared_ptr<Detail::SubscriptionBase> s)
{
    m_subscriptions[type].push_back(s);
    return s;
}

bool DefaultEventBus::UnsubscribeErased(Engine::TypeKey type, const ISubscription* subscription)
{
    if (!subscription)
        throw std::invalid_argument("subscription");
    auto it = m_subscriptions.find(type);
    if (it == m_subscriptions.end())
        return false;
    List& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == subscription; });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

void DefaultEventBus::PostErased(Engine::TypeKey type, const void* record)
{
    auto it = m_subscriptions.find(type);
    if (it == m_subscriptions.end() || it->second.empty())
        return;

    // The outermost post reuses the bus's buffer; a nested post copies into a list of its own
    // so that the running dispatch keeps its snapshot.
    List nested;
    List& snapshot = m_postDepth == 0 ? m_subscriptionsBuffer : nested;
    snapshot.assign(it->second.begin(), it->second.end());
    ++m_postDepth;
    struct DepthGuard
    {
        int& depth;
        List& snapshot;
        bool outer;
        ~DepthGuard()
        {
            --depth;
            if (outer)
                snapshot.clear(); // keeps capacity, drops the references
        }
    } guard{m_postDepth, snapshot, m_postDepth == 1};

    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        try
        {
            snapshot[i]->InvokeErased(record);
        }
        catch (...)
        {
            if (m_throwSubscriberExceptions)
                throw;
            Engine::Log::Exception(std::current_exception(), "Event handler for " + Engine::ShortTypeName(type));
        }
    }
}

} // namespace Game
