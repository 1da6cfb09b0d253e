#pragma once
// The game's synchronous typed event bus: handlers subscribed to exactly a record type are
// called at once, in subscription order, over a snapshot of the subscriber list.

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

class IEventBus;

namespace Detail
{
// The part of a subscription the bus dispatches through, independent of the record type.
class SubscriptionBase : public ISubscription
{
public:
    virtual void InvokeErased(const void* record) = 0;
    // The bus is going away: later Unsubscribe calls answer false.
    virtual void Detach() noexcept = 0;
};
} // namespace Detail

class IEventBus
{
public:
    virtual ~IEventBus() = default;

    // Registers a handler for record type T; throws std::invalid_argument("subscriptionHandler")
    // for an empty handler.
    template <class T> SubscriptionPtr Subscribe(std::function<void(const T&)> subscriptionHandler);
    // Delivers the record to every handler subscribed to exactly T.
    template <class T> void Post(const T& someEvent) { PostErased(Engine::TypeKeyOf<T>(), &someEvent); }

protected:
    template <class T> friend class DefaultSubscription;

    virtual void SubscribeErased(Engine::TypeKey type,
                                 std::shared_ptr<Detail::SubscriptionBase> subscription) = 0;
    virtual bool UnsubscribeErased(Engine::TypeKey type, const ISubscription* subscription) = 0;
    virtual void PostErased(Engine::TypeKey type, const void* record) = 0;
};

// One subscribed handler.
template <class T> class DefaultSubscription final : public Detail::SubscriptionBase
{
public:
    using Handler = std::function<void(const T&)>;

    DefaultSubscription(IEventBus* eventBus, Handler subscriptionHandler)
        : m_eventBus(eventBus), m_subscriptionHandler(std::move(subscriptionHandler))
    {
    }

    // False when already unsubscribed; otherwise the bus's answer.
    bool Unsubscribe() override
    {
        if (!m_eventBus)
            return false;
        IEventBus* bus = m_eventBus;
        m_eventBus = nullptr;
        ReleaseHandler();
        return bus->UnsubscribeErased(Engine::TypeKeyOf<T>(), this);
    }

    // Calls the handler; nothing once unsubscribed.
    void Invoke(const T& data)
    {
        if (!m_subscriptionHandler || m_released)
            return;
        // The handler may unsubscribe itself: its function object must outlive this call.
        struct InvokeScope
        {
            DefaultSubscription& self;
            explicit InvokeScope(DefaultSubscription& s) : self(s) { ++self.m_invokeDepth; }
            ~InvokeScope()
            {
                if (--self.m_invokeDepth == 0 && self.m_released)
                    self.m_subscriptionHandler = nullptr;
            }
        } scope(*this);
        m_subscriptionHandler(data);
    }
    void InvokeErased(const void* record) override { Invoke(*static_cast<const T*>(record)); }
    void Detach() noexcept override
    {
        m_eventBus = nullptr;
        ReleaseHandler();
    }
    [[nodiscard]] bool IsSubscribed() const noexcept { return m_eventBus != nullptr; }

private:
    void ReleaseHandler() noexcept
    {
        m_released = true;
        if (m_invokeDepth == 0)
            m_subscriptionHandler = nullptr;
    }

    IEventBus* m_eventBus;         // null once unsubscribed
    Handler m_subscriptionHandler; // empty once unsubscribed and not running
    int m_invokeDepth = 0;         // calls of the handler in progress
    bool m_released = false;       // unsubscribed; the handler is skipped from now on
};

template <class T> SubscriptionPtr IEventBus::Subscribe(std::function<void(const T&)> subscriptionHandler)
{
    if (!subscriptionHandler)
        throw std::invalid_argument("subscriptionHandler");
    auto subscription = std::make_shared<DefaultSubscription<T>>(this, std::move(subscriptionHandler));
    SubscribeErased(Engine::TypeKeyOf<T>(), subscription);
    return subscription;
}

class DefaultEventBus final : public IEventBus
{
public:
    // With `throwSubscriberExceptions` a throwing handler leaves Post at once; without, the
    // failure is logged and the next handler runs.
    explicit DefaultEventBus(bool throwSubscriberExceptions = false)
        : m_throwSubscriberExceptions(throwSubscriberExceptions)
    {
    }
    ~DefaultEventBus() override;
    DefaultEventBus(const DefaultEventBus&) = delete;
    DefaultEventBus& operator=(const DefaultEventBus&) = delete;

    // Removes the first occurrence of `subscription` from T's list; throws
    // std::invalid_argument("subscription") for null.
    template <class T> bool Unsubscribe(const ISubscription* subscription)
    {
        return UnsubscribeErased(Engine::TypeKeyOf<T>(), subscription);
    }

    // Subscribers of T, for tests and diagnostics.
    template <class T> [[nodiscard]] size_t SubscriberCount() const
    {
        auto it = m_subscriptions.find(Engine::TypeKeyOf<T>());
        return it == m_subscriptions.end() ? 0 : it->second.size();
    }

protected:
    void SubscribeErased(Engine::TypeKey type,
                         std::shared_ptr<Detail::SubscriptionBase> subscription) override;
    bool UnsubscribeErased(Engine::TypeKey type, const ISubscription* subscription) override;
    void PostErased(Engine::TypeKey type, const void* record) override;

private:
    using List = std::vector<std::shared_ptr<Detail::SubscriptionBase>>;
    [[nodiscard]] List& SnapshotBuffer(int depth);

    bool m_throwSubscriberExceptions;
    std::unordered_map<Engine::TypeKey, List, Engine::TypeKeyHash>
        m_subscriptions;                                // lists are kept once created
    List m_subscriptionsBuffer;                         // the outermost post's snapshot
    std::vector<std::unique_ptr<List>> m_nestedBuffers; // one per nesting depth, reused
    int m_postDepth = 0;
};

// Several subscriptions released together (also when the holder is destroyed).
class Subscriptions
{
public:
    Subscriptions() = default;
    ~Subscriptions() { Unsubscribe(); }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    // Throws std::invalid_argument("subscription") for null.
    void Add(SubscriptionPtr subscription)
    {
        if (!subscription)
            throw std::invalid_argument("subscription");
        m_subscriptions.push_back(std::move(subscription));
    }
    template <class T> void Subscribe(IEventBus& eventBus, std::function<void(const T&)> subscriptionHandler)
    {
        Add(eventBus.Subscribe<T>(std::move(subscriptionHandler)));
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
