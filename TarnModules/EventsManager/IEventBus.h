#pragma once
// The module bus's interfaces (unrelated to the game's own bus). Listener operations are
// templates over the listened type T (an event class or interface) that validate, wrap the
// listener and hand the wrapper to the bus; buses implement only the type-erased hooks.
// Events are shared: a send made while the bus is delivering is queued, and the queue keeps
// the event alive until its turn.

#include "TarnModules/EventsManager/IEvent.h"
#include "TarnModules/EventsManager/IEventListener.h"
#include "TarnModules/EventsManager/Sender.h"

#include <memory>
#include <string_view>

namespace TarnModules::EventsManager
{

namespace Detail
{
// The bus's checks: each writes its warning through EventsManagerDebug when it fails.
[[nodiscard]] bool IsValidEvent(const IEvent* event);
[[nodiscard]] bool IsValidName(std::string_view eventName);
[[nodiscard]] bool IsValidListener(bool present);
[[nodiscard]] bool IsValidListenerAndName(bool present, std::string_view eventName);
} // namespace Detail

class IReadOnlyEventBus
{
public:
    virtual ~IReadOnlyEventBus() = default;

    template <class T> void AddListener(IEventListener<T>* listener)
    {
        if (Detail::IsValidListener(listener != nullptr))
            AddWrapper(EventTypeOf<T>(), ListenerWrapper::ForListener<T>(*listener, {}));
    }
    template <class T> void AddListenerToName(IEventListener<T>* listener, std::string_view eventName)
    {
        if (Detail::IsValidListenerAndName(listener != nullptr, eventName))
            AddWrapper(EventTypeOf<T>(), ListenerWrapper::ForListener<T>(*listener, eventName));
    }
    template <class T> void AddListener(EventCallback<T> callback)
    {
        if (Detail::IsValidListener(static_cast<bool>(callback)))
            AddWrapper(EventTypeOf<T>(), ListenerWrapper::ForCallback<T>(callback, {}));
    }
    template <class T> void AddListenerToName(EventCallback<T> callback, std::string_view eventName)
    {
        if (Detail::IsValidListenerAndName(static_cast<bool>(callback), eventName))
            AddWrapper(EventTypeOf<T>(), ListenerWrapper::ForCallback<T>(callback, eventName));
    }
    template <class T> void RemoveListener(IEventListener<T>* listener)
    {
        if (Detail::IsValidListener(listener != nullptr))
            RemoveWrapper(EventTypeOf<T>(), ListenerWrapper::ForListener<T>(*listener, {}));
    }
    template <class T> void RemoveListenerFromName(IEventListener<T>* listener, std::string_view eventName)
    {
        if (Detail::IsValidListenerAndName(listener != nullptr, eventName))
            RemoveWrapper(EventTypeOf<T>(), ListenerWrapper::ForListener<T>(*listener, eventName));
    }
    template <class T> void RemoveListener(EventCallback<T> callback)
    {
        if (Detail::IsValidListener(static_cast<bool>(callback)))
            RemoveWrapper(EventTypeOf<T>(), ListenerWrapper::ForCallback<T>(callback, {}));
    }
    template <class T> void RemoveListenerFromName(EventCallback<T> callback, std::string_view eventName)
    {
        if (Detail::IsValidListenerAndName(static_cast<bool>(callback), eventName))
            RemoveWrapper(EventTypeOf<T>(), ListenerWrapper::ForCallback<T>(callback, eventName));
    }

    // The type-erased hooks; the wrapper has passed the checks.
    virtual void AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper) = 0;
    virtual void RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper) = 0;
};

class IEventBus : public IReadOnlyEventBus
{
public:
    virtual void Send(std::shared_ptr<IEvent> event) = 0;
    // Delivers the event under `name`; a blank name delivers nothing.
    virtual void SendWithName(std::shared_ptr<IEvent> event, std::string_view name) = 0;
};

} // namespace TarnModules::EventsManager
