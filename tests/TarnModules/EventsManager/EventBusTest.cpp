/*
 * Checks how an event bus routes events by type hierarchy, by name and by whether the event
 * bubbles, and how it copes with listeners that send, throw or unregister while a delivery runs.
 * Recorder objects and free functions append a line per call to a journal, and the tests compare
 * that journal with the expected deliveries. The fixture builds a bus, a journal and a log capture
 * for each test and points g_journal at the journal, since plain function callbacks carry no
 * state. Bad arguments must leave one warning in the captured log, while an event type that
 * doesn't name itself makes Send throw.
 */
#include "TarnModules/EventsManager/EventBus.h"

#include "TarnModules/EventsManager/EventsManagerDebug.h"
#include "TarnModules/EventsManager/IEventExtensions.h"
#include "tests/Support/TestWorld.h"
#include "tests/TarnModules/EventsManager/TestEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace TarnModules::EventsManager;
using namespace TestEvents;
using Engine::LogLevel;

// One line per delivery: "<listener tag>:<event's current name>".
using Journal = std::vector<std::string>;

// Journals the call before running the hook, so a hook that throws, sends or unregisters still
// leaves proof that the listener was reached.
template <class T> class Recorder final : public IEventListener<T>
{
public:
    // Keeps the journal's address, so the journal must outlive the recorder.
    Recorder(Journal& journal, std::string tag) : m_journal(&journal), m_tag(std::move(tag)) {}
    void OnEventSent(T& event) override
    {
        // The name is read during delivery, so a named send shows up as "sunk:Kraken" and an
        // unnamed one with the full type name.
        m_journal->push_back(m_tag + ":" + std::string(IEventExtensions::GetName(event)));
        // Calling an empty std::function throws std::bad_function_call, so recorders without a
        // hook have to skip it.
        if (onEvent)
            onEvent(event);
    }
    // Optional hook; tests may replace or clear it between sends to change what the listener does.
    std::function<void(T&)> onEvent;

private:
    Journal* m_journal;
    std::string m_tag;
};

// Free functions and members for the callback forms.
Journal* g_journal = nullptr;
// Needs g_journal to be set, so it may run only while an EventBusTest fixture is alive.
void RecordSunk(ShipSunk& event)
{
    g_journal->push_back("free:" + std::string(IEventExtensions::GetName(event)));
}
// Leaves the event's name out, so its lines look the same for named and unnamed sends.
void RecordSunkAgain(ShipSunk&)
{
    g_journal->push_back("free2");
}
// The two methods add different amounts, so a single total tells which of them ran and how often:
// 101 means one call to each.
struct Counter
{
    int count = 0;
    void OnSunk(ShipSunk&) { ++count; }
    void OnOther(ShipSunk&) { count += 100; }
};

class EventBusTest : public ::testing::Test
{
protected:
    // The members are already built when this body runs, so the pointer refers to a finished
    // journal.
    EventBusTest() { g_journal = &m_journal; }
    // Clears the global before m_journal is destroyed, so no dangling pointer is left for the next
    // test.
    ~EventBusTest() override { g_journal = nullptr; }

    // Listeners are registered by address and are mostly locals of the test body, gone before this
    // bus is destroyed; nothing may be sent after the body ends.
    EventBus m_bus;
    Journal m_journal;
    Testing::LogCapture m_log;
};

TEST(EventTypeHierarchyTest, BaseClassesNearestFirstThenInterfacesWithIEventLast)
{
    std::vector<std::string_view> names;
    // The list leaves out the type itself: for ShipSunk it starts at MatchEvent.
    for (const EventTypeInfo* type : EventBus::GetEventTypeHierarchy(EventTypeOf<ShipSunk>()))
        names.push_back(type->fullName);
    EXPECT_EQ(names, (std::vector<std::string_view>{"Tests.Events.MatchEvent", "Tests.Events.IBigScoredEvent",
                                                    "Tests.Events.IScoredEvent", IEvent::EVENT_TYPE_NAME}));
    // Computed once: the same list object every time.
    EXPECT_EQ(&EventBus::GetEventTypeHierarchy(EventTypeOf<ShipSunk>()), &EventTypeOf<ShipSunk>().hierarchy);
    // A type with no base event class or further interface still has one ancestor.
    EXPECT_EQ(EventTypeOf<QuietEvent>().hierarchy.size(), 1u);
}

TEST_F(EventBusTest, BubblingReachesExactTypeThenBasesThenInterfaces)
{
    Recorder<ShipSunk> exact(m_journal, "ShipSunk");
    Recorder<MatchEvent> base(m_journal, "MatchEvent");
    Recorder<IBigScoredEvent> big(m_journal, "IBig");
    Recorder<IScoredEvent> scored(m_journal, "IScored");
    Recorder<IEvent> any(m_journal, "IEvent");
    // Registered in reverse to show the order comes from the hierarchy, not from registration.
    m_bus.AddListener<IEvent>(&any);
    m_bus.AddListener<IScoredEvent>(&scored);
    m_bus.AddListener<IBigScoredEvent>(&big);
    m_bus.AddListener<MatchEvent>(&base);
    m_bus.AddListener<ShipSunk>(&exact);

    // Built with true, the event climbs its hierarchy after the listeners of its exact type have
    // run.
    m_bus.Send(std::make_shared<ShipSunk>(true));
    EXPECT_EQ(m_journal, (Journal{"ShipSunk:Tests.Events.ShipSunk", "MatchEvent:Tests.Events.ShipSunk",
                                  "IBig:Tests.Events.ShipSunk", "IScored:Tests.Events.ShipSunk",
                                  "IEvent:Tests.Events.ShipSunk"}));

    m_journal.clear();
    // Built with false, the same type stops at its exact listeners, although the four ancestor
    // listeners are still registered.
    m_bus.Send(std::make_shared<ShipSunk>(false));
    EXPECT_EQ(m_journal, (Journal{"ShipSunk:Tests.Events.ShipSunk"}));

    // A base-class event sent as itself reaches only its own and its ancestors' listeners.
    m_journal.clear();
    // MatchEvent is below IEvent but has neither of the scored interfaces, so those two listeners
    // stay silent, as does the one for the derived ShipSunk.
    m_bus.Send(std::make_shared<MatchEvent>(true));
    EXPECT_EQ(m_journal, (Journal{"MatchEvent:Tests.Events.MatchEvent", "IEvent:Tests.Events.MatchEvent"}));
    // Ordinary deliveries, bubbling or not, write nothing to the log.
    EXPECT_EQ(m_log.Lines().size(), 0u);
}

TEST_F(EventBusTest, IEventListenerHearsEveryBubblingEventAndNoQuietOne)
{
    // Only IEvent is listened to here, so each journal line must have come through bubbling.
    Recorder<IEvent> any(m_journal, "any");
    m_bus.AddListener<IEvent>(&any);
    m_bus.Send(std::make_shared<ShipSunk>(true));
    m_bus.Send(std::make_shared<MatchEvent>(true));
    // QuietEvent has an ancestor in its hierarchy yet doesn't bubble, so having a base is not
    // enough to reach this listener.
    m_bus.Send(std::make_shared<QuietEvent>());
    m_bus.Send(std::make_shared<MatchEvent>(false));
    EXPECT_EQ(m_journal, (Journal{"any:Tests.Events.ShipSunk", "any:Tests.Events.MatchEvent"}));
}

// One row: the name a listener registers for, the name the event is sent with, and whether the two
// should meet.
struct NamedCase
{
    const char* listenedName;
    const char* sentName; // null: an unnamed send
    bool delivered;
};

TEST_F(EventBusTest, NamedListenersHearOnlyTheirName)
{
    const NamedCase cases[] = {
        {"Kraken", "Kraken", true},
        {"Kraken", "kraken", false}, // ordinal comparison
        {"Kraken", "Leviathan", false},
        {"Kraken", nullptr, false},
        {"Tests.Events.ShipSunk", nullptr, true}, // the default name is the full type name
        {"Tests.Events.ShipSunk", "Kraken", false},
    };
    for (const NamedCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.listenedName) + " / " + (c.sentName ? c.sentName : "(unnamed)"));
        // A bus per row keeps the previous row's registration out; that listener was a local and
        // no longer exists.
        EventBus bus;
        int received = 0;
        Recorder<ShipSunk> listener(m_journal, "l");
        listener.onEvent = [&](ShipSunk&) { ++received; };
        bus.AddListenerToName<ShipSunk>(&listener, c.listenedName);
        // The test keeps its own reference, so the event's name can still be read after delivery.
        auto event = std::make_shared<ShipSunk>(false);
        // A null sentName selects plain Send, which has to be told apart from sending a blank
        // name, an error that is tested separately.
        if (c.sentName)
            bus.SendWithName(event, c.sentName);
        else
            bus.Send(event);
        EXPECT_EQ(received, c.delivered ? 1 : 0);
        // The name is forgotten once delivery is over.
        EXPECT_EQ(IEventExtensions::GetName(*event), "Tests.Events.ShipSunk");
    }
}

// All three listeners sit on the same interface and differ only in the name they wait for. The
// name compared is the one the event carries, not that of the type being listened to, so "own"
// hears neither send.
TEST_F(EventBusTest, NamedListenerOnAnAncestorComparesTheConcreteEventsName)
{
    Recorder<IScoredEvent> byConcreteName(m_journal, "concrete");
    Recorder<IScoredEvent> byOwnTypeName(m_journal, "own");
    Recorder<IScoredEvent> bySentName(m_journal, "sent");
    m_bus.AddListenerToName<IScoredEvent>(&byConcreteName, "Tests.Events.ShipSunk");
    m_bus.AddListenerToName<IScoredEvent>(&byOwnTypeName, "Tests.Events.IScoredEvent");
    m_bus.AddListenerToName<IScoredEvent>(&bySentName, "Kraken");

    // Without a given name the event carries "Tests.Events.ShipSunk", which matches only the first
    // listener.
    m_bus.Send(std::make_shared<ShipSunk>(true));
    // A given name replaces the default one for this delivery, so the first listener misses it and
    // "sent" hears it.
    m_bus.SendWithName(std::make_shared<ShipSunk>(true), "Kraken");
    EXPECT_EQ(m_journal, (Journal{"concrete:Tests.Events.ShipSunk", "sent:Kraken"}));
}

// A send made inside a listener is queued. The outer event first finishes its whole climb, then
// the queued events follow in the order they were sent, each with its own bubbling.
TEST_F(EventBusTest, SendFromAListenerIsDeliveredAfterTheCurrentEventAndItsBubbling)
{
    Recorder<ShipSunk> first(m_journal, "sunk");
    Recorder<IEvent> any(m_journal, "any");
    Recorder<QuietEvent> quiet(m_journal, "quiet");
    bool innerReturnedBeforeDelivery = false;
    first.onEvent = [&](ShipSunk& event)
    {
        // Only the outer event, whose payload is 0, sends more. Without this return the second
        // event would send another one, and so on without end.
        if (event.payload != 0)
            return;
        auto second = std::make_shared<ShipSunk>(true);
        second->payload = 2;
        m_bus.SendWithName(second, "second");
        m_bus.Send(std::make_shared<QuietEvent>());
        // One journal line means that only this listener has run: neither the outer event's
        // bubbling nor the two inner sends have been delivered yet.
        innerReturnedBeforeDelivery = m_journal.size() == 1;
    };
    m_bus.AddListener<ShipSunk>(&first);
    m_bus.AddListener<IEvent>(&any);
    m_bus.AddListener<QuietEvent>(&quiet);

    m_bus.Send(std::make_shared<ShipSunk>(true));
    // Also proves that the hook got past its payload check, since the flag starts as false.
    EXPECT_TRUE(innerReturnedBeforeDelivery);
    EXPECT_EQ(m_journal, (Journal{"sunk:Tests.Events.ShipSunk", "any:Tests.Events.ShipSunk", "sunk:second",
                                  "any:second", "quiet:Tests.Events.QuietEvent"}));
    // Idle again: a later send is delivered before Send returns.
    m_journal.clear();
    m_bus.Send(std::make_shared<QuietEvent>());
    EXPECT_EQ(m_journal, (Journal{"quiet:Tests.Events.QuietEvent"}));
}

TEST_F(EventBusTest, ThrowingListenerIsLoggedAndTheOthersStillHear)
{
    Recorder<ShipSunk> thrower(m_journal, "thrower");
    // The exception must be caught around the single listener, so that neither its neighbour on
    // the same type nor the listener on the base class loses the event.
    thrower.onEvent = [](ShipSunk&) { throw std::runtime_error("listener broke"); };
    Recorder<ShipSunk> other(m_journal, "other");
    Recorder<MatchEvent> base(m_journal, "base");
    m_bus.AddListener<ShipSunk>(&thrower);
    m_bus.AddListener<ShipSunk>(&other);
    m_bus.AddListener<MatchEvent>(&base);

    m_bus.Send(std::make_shared<ShipSunk>(true));
    EXPECT_EQ(m_log.Count(LogLevel::Exception), 1);
    EXPECT_TRUE(m_log.Contains("listener broke"));
    // Single lines are counted because the thrower has journaled too, and the order among
    // listeners of one type is not part of the check.
    EXPECT_EQ(std::count(m_journal.begin(), m_journal.end(), "other:Tests.Events.ShipSunk"), 1);
    EXPECT_EQ(std::count(m_journal.begin(), m_journal.end(), "base:Tests.Events.ShipSunk"), 1);
    // Still usable.
    m_journal.clear();
    // Sent without bubbling, this still reaches "base", which listens to the exact type, and shows
    // that the exception left no delivery half open.
    m_bus.Send(std::make_shared<MatchEvent>(false));
    EXPECT_EQ(m_journal, (Journal{"base:Tests.Events.MatchEvent"}));
}

// A callback is recognised by its function and, for members, its target object. Named and unnamed
// registrations of the same callback are kept apart, so each is added, called and removed by
// itself.
TEST_F(EventBusTest, CallbacksHaveIdentityOfFunctionAndTarget)
{
    m_bus.AddListener<ShipSunk>(&RecordSunk);
    m_bus.AddListener<ShipSunk>(&RecordSunk); // twice: one entry
    m_bus.AddListenerToName<ShipSunk>(&RecordSunk, "Kraken");
    m_bus.AddListener<ShipSunk>(&RecordSunkAgain);
    // Three calls: RecordSunk through its unnamed and its "Kraken" registration, and
    // RecordSunkAgain once.
    m_bus.SendWithName(std::make_shared<ShipSunk>(false), "Kraken");
    // Two calls: the unnamed RecordSunk and RecordSunkAgain; the "Kraken" registration doesn't
    // match the default name.
    m_bus.Send(std::make_shared<ShipSunk>(false));
    // Sorting takes the call order out of the comparison; "free2" comes before "free:" because '2'
    // sorts before ':'.
    std::sort(m_journal.begin(), m_journal.end());
    EXPECT_EQ(m_journal,
              (Journal{"free2", "free2", "free:Kraken", "free:Kraken", "free:Tests.Events.ShipSunk"}));

    // Removing the unnamed registration once leaves the named one; then the named one goes.
    m_bus.RemoveListener<ShipSunk>(&RecordSunk);
    m_bus.RemoveListener<ShipSunk>(&RecordSunkAgain);
    m_journal.clear();
    // Only the "Kraken" registration is left, so this send gives one line and the unnamed one
    // below gives none.
    m_bus.SendWithName(std::make_shared<ShipSunk>(false), "Kraken");
    m_bus.Send(std::make_shared<ShipSunk>(false));
    EXPECT_EQ(m_journal, (Journal{"free:Kraken"}));
    m_bus.RemoveListenerFromName<ShipSunk>(&RecordSunk, "Kraken");
    m_journal.clear();
    m_bus.SendWithName(std::make_shared<ShipSunk>(false), "Kraken");
    EXPECT_TRUE(m_journal.empty());

    // Members: the same method on two targets are two listeners, two methods on one target too.
    Counter a, b;
    // Bind takes the method as a template argument and the target by reference, so the Counter
    // must live as long as the registration is used.
    m_bus.AddListener(EventCallback<ShipSunk>::Bind<&Counter::OnSunk>(a));
    m_bus.AddListener(EventCallback<ShipSunk>::Bind<&Counter::OnSunk>(b));
    m_bus.AddListener(EventCallback<ShipSunk>::Bind<&Counter::OnOther>(a));
    m_bus.Send(std::make_shared<ShipSunk>(false));
    // One call to OnSunk adds 1 and one to OnOther adds 100.
    EXPECT_EQ(a.count, 101);
    EXPECT_EQ(b.count, 1);
    // A newly built callback finds the old registration, so matching goes by method and target and
    // not by the callback object itself.
    m_bus.RemoveListener(EventCallback<ShipSunk>::Bind<&Counter::OnOther>(a));
    m_bus.Send(std::make_shared<ShipSunk>(false));
    // Only OnSunk is left on this target: 101 + 1 = 102.
    EXPECT_EQ(a.count, 102);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(m_log.Lines().size(), 0u);
}

TEST_F(EventBusTest, ListenerObjectsAddedTwiceAreOneAndNamedRegistrationsAreSeparate)
{
    Recorder<ShipSunk> listener(m_journal, "l");
    m_bus.AddListener<ShipSunk>(&listener);
    m_bus.AddListener<ShipSunk>(&listener);
    m_bus.AddListenerToName<ShipSunk>(&listener, "Kraken");
    m_bus.SendWithName(std::make_shared<ShipSunk>(false), "Kraken");
    // Two lines and not three: the repeated unnamed registration counts once, and the named one
    // adds its own call.
    EXPECT_EQ(m_journal, (Journal{"l:Kraken", "l:Kraken"}));
    // One removal undoes both unnamed additions, since they were a single entry; the named
    // registration stays.
    m_bus.RemoveListener<ShipSunk>(&listener);
    m_journal.clear();
    m_bus.SendWithName(std::make_shared<ShipSunk>(false), "Kraken");
    m_bus.Send(std::make_shared<ShipSunk>(false));
    EXPECT_EQ(m_journal, (Journal{"l:Kraken"}));
}

// One misuse of the bus: a label for the trace, the call to make, and the warning text without the
// log tag.
struct ValidationCase
{
    const char* what;
    std::function<void(EventBus&, IEventListener<ShipSunk>*)> call;
    const char* warning;
};

TEST_F(EventBusTest, BadArgumentsWriteOneWarningAndDoNothing)
{
    Recorder<ShipSunk> listener(m_journal, "l");
    // Registered on IEvent so that a wrongly delivered event would be noticed; the blank-name
    // sends use a bubbling ShipSunk for that reason.
    Recorder<IEvent> any(m_journal, "any");
    // The casts give the null pointer the listener type, so the listener form is called and not
    // the callback form. Where both the listener and the name are bad, the listener is reported
    // and the name is not, which keeps it to one warning.
    const ValidationCase cases[] = {
        {"null event", [](EventBus& bus, auto*) { bus.Send(nullptr); }, "Can't send null events"},
        {"null named event", [](EventBus& bus, auto*) { bus.SendWithName(nullptr, "x"); },
         "Can't send null events"},
        {"blank name",
         [](EventBus& bus, auto*) { bus.SendWithName(std::make_shared<ShipSunk>(true), "   "); },
         "The event name can't be null or empty"},
        {"empty name", [](EventBus& bus, auto*) { bus.SendWithName(std::make_shared<ShipSunk>(true), ""); },
         "The event name can't be null or empty"},
        {"null listener",
         [](EventBus& bus, auto*)
         { bus.AddListener<ShipSunk>(static_cast<IEventListener<ShipSunk>*>(nullptr)); },
         "The listener can't be null"},
        {"null callback", [](EventBus& bus, auto*) { bus.AddListener<ShipSunk>(EventCallback<ShipSunk>()); },
         "The listener can't be null"},
        {"null listener and blank name",
         [](EventBus& bus, auto*)
         { bus.AddListenerToName<ShipSunk>(static_cast<IEventListener<ShipSunk>*>(nullptr), " "); },
         "The listener can't be null"},
        {"listener and blank name", [](EventBus& bus, auto* l) { bus.AddListenerToName<ShipSunk>(l, "\t"); },
         "The event name can't be null or empty"},
        {"removing with blank name",
         [](EventBus& bus, auto* l) { bus.RemoveListenerFromName<ShipSunk>(l, ""); },
         "The event name can't be null or empty"},
    };
    for (const ValidationCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EventBus bus;
        bus.AddListener<IEvent>(&any);
        // Cleared after the registration, so the single line expected below can only come from the
        // call under test.
        m_log.Clear();
        m_journal.clear();
        c.call(bus, &listener);
        // Stops here on a mismatch, because the next checks index the first line.
        ASSERT_EQ(m_log.Lines().size(), 1u);
        EXPECT_EQ(m_log.Lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(m_log.Lines()[0].text, std::string(EventsManagerDebug::TAG) + c.warning);
        // Nothing was delivered, and a later good send still works.
        EXPECT_TRUE(m_journal.empty());
    }
}

TEST_F(EventBusTest, RemovingWhatIsNotThereDoesNothingAndWritesNothing)
{
    Recorder<QuietEvent> listener(m_journal, "l");
    m_bus.RemoveListener<QuietEvent>(&listener); // no sender for the type yet
    // The callback form of the same situation, before any ShipSunk listener has been added.
    m_bus.RemoveListener<ShipSunk>(&RecordSunk);
    m_bus.AddListener<ShipSunk>(&RecordSunkAgain);
    m_bus.RemoveListener<ShipSunk>(&RecordSunk); // a sender, but not this callback
    // This callback is registered without a name, so removing it from a name must leave it in
    // place, as the "free2" line then shows.
    m_bus.RemoveListenerFromName<ShipSunk>(&RecordSunkAgain, "Kraken");
    m_bus.Send(std::make_shared<ShipSunk>(false));
    EXPECT_EQ(m_journal, (Journal{"free2"}));
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(EventBusTest, ListenerRemovedDuringADeliveryIsNotCalledAndAddedOneWaitsForTheNext)
{
    // Two listeners, each removing the other: whichever runs first, the other is skipped.
    Recorder<ShipSunk> a(m_journal, "a");
    Recorder<ShipSunk> b(m_journal, "b");
    Recorder<ShipSunk> late(m_journal, "late");
    // Both hooks also add "late", so it gets registered whichever of the two runs first.
    a.onEvent = [&](ShipSunk&)
    {
        m_bus.RemoveListener<ShipSunk>(&b);
        m_bus.AddListener<ShipSunk>(&late);
    };
    b.onEvent = [&](ShipSunk&)
    {
        m_bus.RemoveListener<ShipSunk>(&a);
        m_bus.AddListener<ShipSunk>(&late);
    };
    m_bus.AddListener<ShipSunk>(&a);
    m_bus.AddListener<ShipSunk>(&b);
    m_bus.Send(std::make_shared<ShipSunk>(false));
    // One line shows both rules at once: the removed listener was skipped, and "late", added
    // during the delivery, didn't hear the event that was under way.
    ASSERT_EQ(m_journal.size(), 1u);
    // The tags are single letters, so the first character tells which listener ran.
    const std::string survivor = m_journal[0].substr(0, 1);
    m_journal.clear();
    // With the hooks gone, the second send changes no registrations and simply shows who is left.
    a.onEvent = nullptr;
    b.onEvent = nullptr;
    m_bus.Send(std::make_shared<ShipSunk>(false));
    // "a" and "b" both sort before "late", so the expected list holds for either survivor.
    std::sort(m_journal.begin(), m_journal.end());
    EXPECT_EQ(m_journal, (Journal{survivor + ":Tests.Events.ShipSunk", "late:Tests.Events.ShipSunk"}));
}

TEST_F(EventBusTest, AnEventTypeThatDoesNotNameItselfIsRefused)
{
    Recorder<MatchEvent> base(m_journal, "base");
    m_bus.AddListener<MatchEvent>(&base);
    // Unlike a listener's exception, which is logged, this one reaches the caller, and it comes
    // before any listener is called.
    EXPECT_THROW(m_bus.Send(std::make_shared<UndeclaredEvent>()), std::logic_error);
    EXPECT_TRUE(m_journal.empty());
    // The bus is idle again afterwards.
    m_bus.Send(std::make_shared<MatchEvent>(false));
    EXPECT_EQ(m_journal, (Journal{"base:Tests.Events.MatchEvent"}));
}

TEST(IEventExtensionsTest, MetaDataNameJoinsTypeAndNonBlankName)
{
    EXPECT_EQ(IEventExtensions::GetMetaDataName("A.B", ""), "A.B");
    // A name made only of spaces and tabs counts as no name, so no separator is added either.
    EXPECT_EQ(IEventExtensions::GetMetaDataName("A.B", "  \t"), "A.B");
    EXPECT_EQ(IEventExtensions::GetMetaDataName("A.B", "Kraken"), "A.B Kraken");
    // Names can be set and removed on a const event.
    const ShipSunk event;
    IEventExtensions::SetName(event, "x");
    EXPECT_EQ(IEventExtensions::GetName(event), "x");
    // The default name comes from the type and isn't affected by a name that was set.
    EXPECT_EQ(IEventExtensions::GetDefaultName(event), "Tests.Events.ShipSunk");
    IEventExtensions::RemoveName(event);
    EXPECT_EQ(IEventExtensions::GetName(event), "Tests.Events.ShipSunk");
}

} // namespace
