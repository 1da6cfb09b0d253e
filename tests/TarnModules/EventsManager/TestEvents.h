/*
 * Ties C++ event classes to the module's type records. A class states its name and, through the
 * DeclareEvent alias, its event bases, and its GetEventType override returns the matching record.
 * The alias repeats the C++ inheritance by hand, so the two have to change together.
 */
#pragma once
// A small family of event types for the module's tests:
//   IScoredEvent <- IBigScoredEvent;  MatchEvent <- ShipSunk (also an IBigScoredEvent);
//   QuietEvent, which never bubbles.

#include "TarnModules/EventsManager/IEvent.h"

#include <string>
#include <vector>

namespace TestEvents
{

using namespace TarnModules::EventsManager;

class IScoredEvent : public virtual IEvent
{
public:
    static constexpr std::string_view EVENT_TYPE_NAME = "Tests.Events.IScoredEvent";
    using EventDeclaration = DeclareEvent<IScoredEvent>;
};

// NoEventBase fills the slot for a base event class, which this interface lacks; the interfaces it
// extends follow.
class IBigScoredEvent : public virtual IScoredEvent
{
public:
    static constexpr std::string_view EVENT_TYPE_NAME = "Tests.Events.IBigScoredEvent";
    using EventDeclaration = DeclareEvent<IBigScoredEvent, NoEventBase, IScoredEvent>;
};

class MatchEvent : public virtual IEvent
{
public:
    static constexpr std::string_view EVENT_TYPE_NAME = "Tests.Events.MatchEvent";
    using EventDeclaration = DeclareEvent<MatchEvent>;

    // Whether the event bubbles is fixed here, as m_bubbles has no setter.
    explicit MatchEvent(bool bubbles = true) : m_bubbles(bubbles) {}
    [[nodiscard]] bool bubblesUp() const override { return m_bubbles; }
    const EventTypeInfo& GetEventType() const noexcept override { return EventTypeOf<MatchEvent>(); }

    int payload = 0;

private:
    bool m_bubbles;
};

// IEvent is reached both through MatchEvent and through IBigScoredEvent; virtual inheritance
// leaves one shared IEvent.
class ShipSunk final : public MatchEvent, public virtual IBigScoredEvent
{
public:
    static constexpr std::string_view EVENT_TYPE_NAME = "Tests.Events.ShipSunk";
    using EventDeclaration = DeclareEvent<ShipSunk, MatchEvent, IBigScoredEvent>;

    using MatchEvent::MatchEvent;
    const EventTypeInfo& GetEventType() const noexcept override { return EventTypeOf<ShipSunk>(); }
};

// Does not override bubblesUp, so it relies on IEvent's own answer.
class QuietEvent final : public virtual IEvent
{
public:
    static constexpr std::string_view EVENT_TYPE_NAME = "Tests.Events.QuietEvent";
    using EventDeclaration = DeclareEvent<QuietEvent>;
    const EventTypeInfo& GetEventType() const noexcept override { return EventTypeOf<QuietEvent>(); }
};

// Forgot to override GetEventType: it would be taken for a MatchEvent.
class UndeclaredEvent final : public MatchEvent
{
};

} // namespace TestEvents
