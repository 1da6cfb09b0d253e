#pragma once
// The interface of every event of the module bus, and how an event type tells the bus who it
// is. C++ cannot list a type's bases at run time, so each event type declares them:
//
//   class ShipSunk : public MatchEvent, public virtual IScoredEvent
//   {
//   public:
//       static constexpr std::string_view EVENT_TYPE_NAME = "Game.Events.ShipSunk";
//       using EventDeclaration = DeclareEvent<ShipSunk, MatchEvent, IScoredEvent>;
//       const EventTypeInfo& GetEventType() const noexcept override { return EventTypeOf<ShipSunk>(); }
//   };
//
// DeclareEvent names the type itself, its nearest base event class (NoEventBase for none) and
// the event interfaces it adds; an interface declares the interfaces it extends the same way.
// Event classes and interfaces derive from IEvent virtually, so that one event object holds
// one IEvent whichever of its interfaces it is reached through. The full name is a constant
// of the type: it keys the event database and must not change between runs or compilers.

#include "Engine/Core/TypeInfo.h"

#include <string_view>
#include <type_traits>
#include <vector>

namespace TarnModules::EventsManager
{

struct EventTypeInfo;

class IEvent
{
public:
    static constexpr std::string_view EVENT_TYPE_NAME = "TarnModules.EventsManager.IEvent";

    virtual ~IEvent() = default;
    // When true, delivery goes on to the listeners of the ancestor event types.
    [[nodiscard]] virtual bool bubblesUp() const;
    // The event's exact type; every concrete event class overrides it.
    [[nodiscard]] virtual const EventTypeInfo& GetEventType() const noexcept = 0;
};

// The ancestry of one event type, computed once per process.
struct EventTypeInfo
{
    Engine::TypeKey key;
    std::string_view fullName; // namespace path and type name joined by dots
    // Base event classes from nearest to farthest, then every event interface (IEvent last).
    std::vector<const EventTypeInfo*> hierarchy;
};

struct NoEventBase
{
};

template <class Self, class Base = NoEventBase, class... Interfaces> struct DeclareEvent
{
    using SelfType = Self;
    using BaseType = Base;
};

template <class T> [[nodiscard]] const EventTypeInfo& EventTypeOf();

namespace Detail
{

inline void AppendUnique(std::vector<const EventTypeInfo*>& list, const EventTypeInfo* type)
{
    for (const EventTypeInfo* existing : list)
        if (existing == type)
            return;
    list.push_back(type);
}

template <class T> void FillInterfaceHierarchy(std::vector<const EventTypeInfo*>& hierarchy);

template <class Self, class Base, class... Interfaces>
void FillDeclaredInterfaces(std::vector<const EventTypeInfo*>& hierarchy,
                            DeclareEvent<Self, Base, Interfaces...>)
{
    (
        [&]
        {
            static_assert(std::is_base_of_v<Interfaces, Self>, "a declared event interface must be a base");
            AppendUnique(hierarchy, &EventTypeOf<Interfaces>());
            FillInterfaceHierarchy<Interfaces>(hierarchy);
        }(),
        ...);
}

// Every event interface T implements, directly, through its bases or through other interfaces.
template <class T> void FillInterfaceHierarchy(std::vector<const EventTypeInfo*>& hierarchy)
{
    if constexpr (!std::is_same_v<T, IEvent>)
    {
        using Declaration = typename T::EventDeclaration;
        FillDeclaredInterfaces(hierarchy, Declaration{});
        if constexpr (!std::is_same_v<typename Declaration::BaseType, NoEventBase>)
            FillInterfaceHierarchy<typename Declaration::BaseType>(hierarchy);
    }
}

// Base event classes from the direct base upwards.
template <class T> void FillClassHierarchy(std::vector<const EventTypeInfo*>& hierarchy)
{
    using Base = typename T::EventDeclaration::BaseType;
    if constexpr (!std::is_same_v<Base, NoEventBase>)
    {
        hierarchy.push_back(&EventTypeOf<Base>());
        FillClassHierarchy<Base>(hierarchy);
    }
}

template <class T> constexpr void CheckDeclaration()
{
    static_assert(std::is_base_of_v<IEvent, T>, "events implement IEvent");
    static_assert(std::is_convertible_v<T*, IEvent*>, "derive from IEvent virtually, and only once");
    if constexpr (!std::is_same_v<T, IEvent>)
    {
        using Declaration = typename T::EventDeclaration;
        static_assert(std::is_same_v<typename Declaration::SelfType, T>,
                      "every event type declares itself with its own EventDeclaration");
        using Base = typename Declaration::BaseType;
        if constexpr (!std::is_same_v<Base, NoEventBase>)
        {
            static_assert(std::is_base_of_v<Base, T>, "the declared base event class must be a base");
            static_assert(T::EVENT_TYPE_NAME != Base::EVENT_TYPE_NAME,
                          "every event type names itself with its own EVENT_TYPE_NAME");
        }
        static_assert(T::EVENT_TYPE_NAME != IEvent::EVENT_TYPE_NAME,
                      "every event type names itself with its own EVENT_TYPE_NAME");
    }
}

} // namespace Detail

template <class T> const EventTypeInfo& EventTypeOf()
{
    Detail::CheckDeclaration<T>();
    static const EventTypeInfo info = []
    {
        EventTypeInfo built{Engine::TypeKeyOf<T>(), T::EVENT_TYPE_NAME, {}};
        if constexpr (!std::is_same_v<T, IEvent>)
        {
            built.hierarchy.reserve(2);
            Detail::FillClassHierarchy<T>(built.hierarchy);
            Detail::FillInterfaceHierarchy<T>(built.hierarchy);
            Detail::AppendUnique(built.hierarchy, &EventTypeOf<IEvent>());
        }
        return built;
    }();
    return info;
}

} // namespace TarnModules::EventsManager
