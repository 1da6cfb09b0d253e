/*
 * Pins down how the event bus delivers records. Post calls the handlers subscribed to the record's
 * type before it returns, in the order they subscribed, and the tests change subscriptions, post
 * again or throw from inside a handler to fix what happens then. Many of them collect strings in
 * m_seen, so one list comparison shows who ran, in what order and with which value. The last two
 * tests cover Subscriptions, a holder that releases a group of subscriptions together, on request
 * or when it is destroyed.
 */
#include "GameModules/Frame/EventBus.h"

#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Game::DefaultEventBus;
using Game::SubscriptionPtr;

struct Ping
{
    int value = 0;
};
struct Pong
{
    int value = 0;
};

class EventBusTest : public ::testing::Test
{
protected:
    // With false the bus logs what a handler throws and carries on; with true, as in the strict
    // test below, the exception leaves Post.
    DefaultEventBus m_bus{false};
    std::vector<std::string> m_seen;
    Testing::LogCapture m_log;

    // The tag is captured by copy because the handler outlives this call. The number added to it
    // is the posted value, so tag "a" and Ping{2} give "a2".
    SubscriptionPtr Record(const std::string& tag)
    {
        return m_bus.Subscribe<Ping>([this, tag](const Ping& p)
                                     { m_seen.push_back(tag + std::to_string(p.value)); });
    }
};

TEST_F(EventBusTest, PostReachesSubscribersOfExactlyThatTypeInOrder)
{
    auto a = Record("a");
    auto b = Record("b");
    auto pong = m_bus.Subscribe<Pong>([this](const Pong&) { m_seen.push_back("pong"); });
    m_bus.Post(Ping{2});
    EXPECT_EQ(m_seen, (std::vector<std::string>{"a2", "b2"}));
}

TEST_F(EventBusTest, PostingATypeNobodySubscribedCallsNothing)
{
    auto a = Record("a");
    m_bus.Post(Pong{1});
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(m_bus.SubscriberCount<Pong>(), 0u);
}

TEST_F(EventBusTest, SameHandlerSubscribedTwiceIsCalledTwice)
{
    int calls = 0;
    std::function<void(const Ping&)> handler = [&](const Ping&) { ++calls; };
    auto a = m_bus.Subscribe<Ping>(handler);
    auto b = m_bus.Subscribe<Ping>(handler);
    m_bus.Post(Ping{});
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(a->Unsubscribe());
    m_bus.Post(Ping{});
    // Both subscriptions share one handler but are independent: removing the first leaves the
    // second, so the total goes from 2 to 3.
    EXPECT_EQ(calls, 3);
}

TEST_F(EventBusTest, UnsubscribeTwiceAnswersTrueThenFalseAndStopsDelivery)
{
    auto a = Record("a");
    EXPECT_TRUE(a->Unsubscribe());
    EXPECT_FALSE(a->Unsubscribe());
    m_bus.Post(Ping{1});
    EXPECT_TRUE(m_seen.empty());
    // Asking the bus directly about a subscription that is already gone answers false as well,
    // without an exception.
    EXPECT_FALSE(m_bus.Unsubscribe<Ping>(a.get()));
}

TEST_F(EventBusTest, NullArgumentsNameTheParameter)
{
    // The message is compared too, and must be just the parameter's name, so the exception is
    // caught by hand.
    try
    {
        (void)m_bus.Subscribe<Ping>(nullptr);
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "subscriptionHandler");
    }
    try
    {
        (void)m_bus.Unsubscribe<Ping>(nullptr);
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "subscription");
    }
}

TEST_F(EventBusTest, HandlerUnsubscribingALaterHandlerPreventsItsCall)
{
    // Declared before the first handler, which captures it by reference, and filled in afterwards;
    // it must be set before the post.
    SubscriptionPtr later;
    auto first = m_bus.Subscribe<Ping>(
        [&](const Ping&)
        {
            m_seen.push_back("first");
            EXPECT_TRUE(later->Unsubscribe());
        });
    later = Record("later");
    m_bus.Post(Ping{1});
    // The later handler was still subscribed when Post began, so the bus has to check a
    // subscription again right before calling it.
    EXPECT_EQ(m_seen, (std::vector<std::string>{"first"}));
}

TEST_F(EventBusTest, HandlerUnsubscribingItselfFinishesItsCallSafely)
{
    SubscriptionPtr self;
    std::string captured = "a long text that does not fit into a small function buffer";
    self = m_bus.Subscribe<Ping>(
        [&, captured](const Ping&)
        {
            self->Unsubscribe();
            self.reset(); // the last outside owner goes while the handler runs
            // The string lives in the handler's own captures. Reading it after the handle is gone
            // works only if the bus keeps the running handler alive until it returns.
            m_seen.push_back(captured);
        });
    auto b = Record("b");
    m_bus.Post(Ping{1});
    m_bus.Post(Ping{2});
    EXPECT_EQ(m_seen, (std::vector<std::string>{captured, "b1", "b2"}));
}

TEST_F(EventBusTest, HandlerSubscribedDuringDispatchGetsOnlyTheNextRecord)
{
    SubscriptionPtr added;
    auto first = m_bus.Subscribe<Ping>(
        [&](const Ping&)
        {
            // Subscribes once, so the second post reaches a single new handler. The first post
            // must not reach it although it is added while that post is still running.
            if (!added)
                added = Record("new");
        });
    m_bus.Post(Ping{1});
    EXPECT_TRUE(m_seen.empty());
    m_bus.Post(Ping{2});
    EXPECT_EQ(m_seen, (std::vector<std::string>{"new2"}));
}

TEST_F(EventBusTest, NestedPostsOfOtherTypesReachAllSubscribersOfBoth)
{
    auto a = m_bus.Subscribe<Ping>(
        [&](const Ping& p)
        {
            m_seen.push_back("ping-a");
            m_bus.Post(Pong{p.value});
        });
    auto b = Record("ping-b");
    auto c = m_bus.Subscribe<Pong>(
        [&](const Pong& p)
        {
            m_seen.push_back("pong-c");
            // The value drops by one per round, which ends the recursion: Ping 1, Pong 1, Ping 0,
            // Pong 0, stop.
            if (p.value > 0)
                m_bus.Post(Ping{p.value - 1}); // a second level of nesting, same type as the outer post
        });
    auto d = m_bus.Subscribe<Pong>([&](const Pong&) { m_seen.push_back("pong-d"); });
    m_bus.Post(Ping{1});
    // A nested post finishes before the outer one goes on. Pong 0 reaches pong-c and pong-d, then
    // Ping 0 goes on to ping-b0, Pong 1 to its own pong-d, and last Ping 1 to ping-b1.
    EXPECT_EQ(m_seen, (std::vector<std::string>{"ping-a", "pong-c", "ping-a", "pong-c", "pong-d", "ping-b0",
                                                "pong-d", "ping-b1"}));
}

TEST_F(EventBusTest, ThrowingHandlerIsLoggedAndDeliveryGoesOn)
{
    auto a = m_bus.Subscribe<Ping>([](const Ping&) { throw std::runtime_error("boom"); });
    auto b = Record("b");
    m_bus.Post(Ping{1});
    EXPECT_EQ(m_seen, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Exception), 1);
    EXPECT_TRUE(m_log.Contains("boom"));
}

TEST_F(EventBusTest, ThrowingHandlerLeavesPostWhenConfigured)
{
    DefaultEventBus strict(true);
    int calls = 0;
    auto a = strict.Subscribe<Ping>([](const Ping&) { throw std::runtime_error("boom"); });
    auto b = strict.Subscribe<Ping>([&](const Ping&) { ++calls; });
    EXPECT_THROW(strict.Post(Ping{1}), std::runtime_error);
    // The exception ends the delivery at once, so the handler after the throwing one is not called
    // for this record.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(a->Unsubscribe());
    strict.Post(Ping{1}); // the bus is usable after the failure
    EXPECT_EQ(calls, 1);
}

TEST_F(EventBusTest, SubscriptionOutlivingItsBusUnsubscribesHarmlessly)
{
    SubscriptionPtr orphan;
    {
        DefaultEventBus shortLived;
        orphan = shortLived.Subscribe<Ping>([](const Ping&) {});
    }
    // The bus is already destroyed here. The subscription must notice that instead of reaching
    // into it, and answers false because there is nothing left to remove.
    EXPECT_FALSE(orphan->Unsubscribe());
}

TEST(SubscriptionsTest, ReleasesEverySubscriptionTogether)
{
    DefaultEventBus bus;
    int calls = 0;
    Game::Subscriptions subscriptions;
    subscriptions.Subscribe<Ping>(bus, [&](const Ping&) { ++calls; });
    subscriptions.Subscribe<Pong>(bus, [&](const Pong&) { ++calls; });
    auto alreadyGone = bus.Subscribe<Ping>([&](const Ping&) { ++calls; });
    subscriptions.Add(alreadyGone);
    EXPECT_TRUE(alreadyGone->Unsubscribe());

    // Still true although one of the three was already gone, because the other two were active.
    // The holder is empty afterwards, so the second call answers false.
    EXPECT_TRUE(subscriptions.Unsubscribe());
    EXPECT_EQ(subscriptions.Count(), 0u);
    bus.Post(Ping{});
    bus.Post(Pong{});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(subscriptions.Unsubscribe());
    EXPECT_THROW(subscriptions.Add(nullptr), std::invalid_argument);
}

TEST(SubscriptionsTest, DestroyingTheHolderUnsubscribes)
{
    DefaultEventBus bus;
    int calls = 0;
    {
        // The inner scope ends the holder's life before the post; the bus must then count no
        // subscriber.
        Game::Subscriptions subscriptions;
        subscriptions.Subscribe<Ping>(bus, [&](const Ping&) { ++calls; });
    }
    bus.Post(Ping{});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bus.SubscriberCount<Ping>(), 0u);
}

} // namespace
