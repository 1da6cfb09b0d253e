#pragma once
// Listeners of the module bus: objects that implement IEventListener<T>, or callbacks. A
// callback has identity, as the bus needs to remove it again: two callbacks are equal when
// they call the same function on the same target object.

#include <cstddef>
#include <functional>

namespace TarnModules::EventsManager
{

template <class T> class IEventListener
{
public:
    virtual ~IEventListener() = default;
    virtual void OnEventSent(T& event) = 0;
};

template <class T> class EventCallback
{
public:
    using Function = void (*)(T&);

    EventCallback() = default;
    EventCallback(std::nullptr_t) {}
    // A free function.
    EventCallback(Function function) : m_function(function) {}

    // `Method` of `target`; the target must outlive the registration.
    template <auto Method, class C> [[nodiscard]] static EventCallback Bind(C& target)
    {
        EventCallback callback;
        callback.m_target = &target;
        callback.m_trampoline = &Trampoline<Method, C>;
        return callback;
    }

    void operator()(T& event) const
    {
        if (m_trampoline)
            m_trampoline(m_target, event);
        else if (m_function)
            m_function(event);
    }

    [[nodiscard]] explicit operator bool() const noexcept { return m_function || m_trampoline; }
    [[nodiscard]] bool operator==(const EventCallback& other) const noexcept
    {
        return m_function == other.m_function && m_target == other.m_target &&
               m_trampoline == other.m_trampoline;
    }
    [[nodiscard]] size_t Hash() const noexcept
    {
        const size_t a = std::hash<const void*>{}(m_target);
        const size_t b =
            m_trampoline ? std::hash<void (*)(void*, T&)>{}(m_trampoline) : std::hash<Function>{}(m_function);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }

private:
    template <auto Method, class C> static void Trampoline(void* target, T& event)
    {
        (static_cast<C*>(target)->*Method)(event);
    }

    Function m_function = nullptr;
    void* m_target = nullptr;
    void (*m_trampoline)(void*, T&) = nullptr; // one per (class, method): the method's identity
};

} // namespace TarnModules::EventsManager
