#pragma once
// The game's synchronous typed event bus: handlers subscribed to exactly a record type are
// called at once, in subscription order, over a snapshot of the subscriber list.

#include "Engine/Core/Log.h"
#include "Engine/Core/TypeInfo.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Game
{

class ISubscription
{
public:
    virtual ~ISubscription() = default;
    // True when this call removed the handler.
    virtual bool Unsubscribe() = 0;
};

using SubscriptionPtr = std::shared_ptr<ISubscription>;

class DefaultEventBus;

namespace Detail
{
// The part of a subscription the bus dispatches through, independent of the record type.
class SubscriptionBase : public ISubscription
{
public:
    virtual void InvokeErased(const void* record) = 0;
};
} // namespace Detail

template <class T> class DefaultSubscription final : public Detail::SubscriptionBase
{
public:
    using Handler = std::function<void(const T&)>;

    DefaultSubscription(DefaultEventBus* eventBus, Handler handler)
        : m_eventBus(eventBus), m_subscriptionHandler(std::move(handler))
    {
    }

    bool Unsubscribe() override;
    void Invoke(const T& data)
    {
        if (m_subscriptionHandler)
        {
            // Copy: the handler may unsubscribe itself while running.
            Handler handler = m_subscriptionHandler;
            handler(data);
        }
    }
    void InvokeErased(const void* record) override { Invoke(*static_cast<const T*>(record)); }
    [[nodiscard]] bool IsSubscribed() const noexcept { return m_eventBus != nullptr; }

private:
    DefaultEventBus* m_eventBus;
    Handler m_subscriptionHandler;
};

class IEventBus
{
public:
    virtual ~IEventBus() = default;

    template <class T> SubscriptionPtr Subscribe(std::function<void(const T&)> handler)
    {
        return SubscribeErased(Engine::TypeKeyOf<T>(), MakeSubscription<T>(std::move(handler)));
    }
    template <class T> void Post(const T& someEvent) { PostErased(Engine::TypeKeyOf<T>(), &someEvent); }

protected:
    template <class T> std::shared_ptr<Detail::SubscriptionBase> MakeSubscription(std::function<void(const T&)> h);
    virtual SubscriptionPtr SubscribeErased(Engine::TypeKey type, std::shared_ptr<Detail::SubscriptionBase> s) = 0;
    virtual void PostErased(Engine::TypeKey type, const void* record) = 0;
    [[nodiscard]] virtual DefaultEventBus* AsDefault() noexcept { return nullptr; }
};

class DefaultEventBus final : public IEventBus
{
public:
    explicit DefaultEventBus(bool throwSubscriberExceptions = false)
        : m_throwSubscriberExceptions(throwSubscriberExceptions)
    {
    }

    // Removes the first occurrence of `subscription` from T's list.
    template <class T> bool Unsubscribe(const ISubscription* subscription)
    {
        return UnsubscribeErased(Engine::TypeKeyOf<T>(), subscription);
    }
    bool UnsubscribeErased(Engine::TypeKey type, const ISubscription* subscription);

    // Subscribers of T, for tests and diagnostics.
    template <class T> [[nodiscard]] size_t SubscriberCount() const
    {
        auto it = m_subscriptions.find(Engine::TypeKeyOf<T>());
        return it == m_subscriptions.end() ? 0 : it->second.size();
    }

protected:
    SubscriptionPtr SubscribeErased(Engine::TypeKey type, std::shared_ptr<Detail::SubscriptionBase> s) override;
    void PostErased(Engine::TypeKey type, const void* record) override;
    [[nodiscard]] DefaultEventBus* AsDefault() noexcept override { return this; }

private:
    template <class T> friend class DefaultSubscription;
    friend class IEventBus;

    using List = std::vector<std::shared_ptr<Detail::SubscriptionBase>>;
    bool m_throwSubscriberExceptions;
    std::unordered_map<Engine::TypeKey, List> m_subscriptions;
    List m_subscriptionsBuffer; // the outermost post's snapshot; nested posts take their own
    int m_postDepth = 0;
};

template <class T>
std::shared_ptr<Detail::SubscriptionBase> IEventBus::MakeSubscription(std::function<void(const T&)> handler)
{
    if (!handler)
        throw std::invalid_argument("subscriptionHandler");
    return std::make_shared<DefaultSubscription<T>>(AsDefault(), std::move(handler));
}

template <class T> bool DefaultSubscription<T>::Unsubscribe()
{
    if (!m_eventBus)
        return false;
    const bool removed = m_eventBus->template Unsubscribe<T>(this);
    m_eventBus = nullptr;
    m_subscriptionHandler = nullptr;
    return removed;
}

// Several subscriptions released together.
class Subscriptions
{
public:
    void Add(SubscriptionPtr subscription)
    {
        if (!subscription)
            throw std::invalid_argument("subscription");
        m_subscriptions.push_back(std::move(subscription));
    }
    template <class T> void Subscribe(IEventBus& eventBus, std::function<void(const T&)> handler)
    {
        Add(eventBus.Subscribe<T>(std::move(handler)));
    }
    // True when at least one was removed by this call.
    bool Unsubscribe()
    {
        bool any = false;
        for (auto& s : m_subscriptions)
            any = s->Unsubscribe() || any;
        m_subscriptions.clear();
        return any;
    }
    [[nodiscard]] size_t Count() const noexcept { return m_subscriptions.size(); }

private:
    std::vector<SubscriptionPtr> m_subscriptions;
};

} // namespace Game
