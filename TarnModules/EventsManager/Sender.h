#pragma once
// The listeners of one event type on one bus. Entries are type-erased: each carries the
// function that casts the event to the listened type, so the bus interface needs no template
// virtuals. Entries compare as the bus's wrappers do: a plain listener by identity, a
// callback by its function and target, the named forms also by the name.

#include "TarnModules/EventsManager/IEvent.h"
#include "TarnModules/EventsManager/IEventListener.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace TarnModules::EventsManager
{

class ListenerWrapper
{
public:
    enum class Kind
    {
        Listener,             // an IEventListener<T> added without a name
        CallbackWrapper,      // a callback added without a name
        NamedListenerWrapper, // an IEventListener<T> and a name
        NamedCallbackWrapper, // a callback and a name
    };

    template <class T>
    [[nodiscard]] static ListenerWrapper ForListener(IEventListener<T>& listener, std::string_view name)
    {
        ListenerWrapper wrapper(name.empty() ? Kind::Listener : Kind::NamedListenerWrapper, name);
        wrapper.m_listener = &listener;
        wrapper.m_hash = std::hash<const void*>{}(&listener);
        wrapper.m_deliver = [](const ListenerWrapper& self, IEvent& event)
        { static_cast<IEventListener<T>*>(self.m_listener)->OnEventSent(dynamic_cast<T&>(event)); };
        return wrapper;
    }

    template <class T>
    [[nodiscard]] static ListenerWrapper ForCallback(const EventCallback<T>& callback, std::string_view name)
    {
        static_assert(std::is_trivially_copyable_v<EventCallback<T>> && sizeof(EventCallback<T>) <= STORAGE);
        ListenerWrapper wrapper(name.empty() ? Kind::CallbackWrapper : Kind::NamedCallbackWrapper, name);
        std::memcpy(wrapper.m_callback.data(), &callback, sizeof(callback));
        wrapper.m_hash = callback.Hash();
        wrapper.m_deliver = [](const ListenerWrapper& self, IEvent& event)
        {
            EventCallback<T> stored;
            std::memcpy(&stored, self.m_callback.data(), sizeof(stored));
            stored(dynamic_cast<T&>(event));
        };
        return wrapper;
    }

    [[nodiscard]] Kind GetKind() const noexcept { return m_kind; }
    [[nodiscard]] bool operator==(const ListenerWrapper& other) const noexcept;
    [[nodiscard]] size_t Hash() const noexcept;
    // Named wrappers deliver only events whose current name is theirs.
    void Deliver(IEvent& event) const;

private:
    static constexpr size_t STORAGE = 3 * sizeof(void*);

    ListenerWrapper(Kind kind, std::string_view name) : m_kind(kind), m_eventName(name) {}

    Kind m_kind;
    std::string m_eventName; // empty for the unnamed kinds
    void* m_listener = nullptr;
    alignas(void*) std::array<std::byte, STORAGE> m_callback{}; // a copy of the EventCallback<T>
    size_t m_hash = 0; // of the listener or callback, before the name is mixed in
    void (*m_deliver)(const ListenerWrapper& self, IEvent& event) = nullptr;

public:
    mutable bool removed = false; // set when taken out during a delivery that holds it
};

class Sender
{
public:
    Sender();

    // Adding an equal entry twice leaves one.
    void Add(ListenerWrapper wrapper);
    void Remove(const ListenerWrapper& wrapper);
    // Every entry gets the event; a throwing entry is logged and the others still run.
    // Entries removed during the delivery are skipped; entries added wait for the next one.
    void Send(IEvent& event);
    [[nodiscard]] size_t Count() const noexcept { return m_listeners.size(); }

private:
    using Entry = std::shared_ptr<const ListenerWrapper>;
    struct EntryHash
    {
        size_t operator()(const Entry& entry) const noexcept { return entry->Hash(); }
    };
    struct EntryEqual
    {
        bool operator()(const Entry& a, const Entry& b) const noexcept { return *a == *b; }
    };

    std::unordered_set<Entry, EntryHash, EntryEqual> m_listeners;
    std::vector<Entry> m_delivering; // reused snapshot of one delivery
};

} // namespace TarnModules::EventsManager
