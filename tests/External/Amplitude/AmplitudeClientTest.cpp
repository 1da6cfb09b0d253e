/*
 * Runs the analytics client against a collector server that the test starts itself, then compares
 * what the client still holds with what the server accepted. Tests configure a client, log
 * numbered events and drain it, which alternates upload calls with engine frames until nothing is
 * left. Clients of one test share a folder, through which undelivered events pass from one client
 * to the next. Server options bring in failing statuses and a small body limit, so that retries,
 * splitting and dropping can be checked from both ends.
 */
#include "External/Amplitude/AmplitudeClient.h"

#include "TarnModules/Analytics/AnalyticsHttpTransport.h"
#include "tests/Support/TestWorld.h"
#include "tools/navalcollector/CollectorServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace
{

namespace Amp = External::Amplitude;
using NavalCollector::CollectorOptions;
using NavalCollector::CollectorServer;

class AmplitudeClientTest : public Testing::WorldTest
{
protected:
    AmplitudeClientTest() : m_folder(Testing::TestDataRoot() / "amplitude-test")
    {
        // The path is the same for each test and nothing removes it afterwards; events left there
        // by an earlier test would show up as pending in the next.
        std::filesystem::remove_all(m_folder);
        limits.flushEventCount = 5;
        // Short waits let several retries fit into the five seconds that Drain allows by default.
        limits.firstRetrySeconds = 0.01;
        limits.maxRetrySeconds = 0.05;
    }

    // The limits go to the client here, so a test that needs other values has to change the field
    // before this call.
    void StartClient(Amp::AmplitudeClient& client, const std::string& endpoint,
                     const std::string& key = "key")
    {
        client.Configure(endpoint, m_folder, TarnModules::Analytics::EngineHttpTransport(), limits);
        client.Initialize(key);
        client.SetDeviceId("device-1");
    }

    void LogEvents(Amp::AmplitudeClient& client, int count, const std::string& prefix = "E")
    {
        for (int i = 0; i < count; ++i)
        {
            // The array lives for one pass of the loop while the upload comes later, so LogEvent
            // has to take over the contents before it returns.
            const Amp::Property properties[] = {{"index", int64_t(i)}, {"flag", true}};
            client.LogEvent(prefix + std::to_string(i), properties);
        }
    }

    // Frames until nothing is pending or in flight, or the time is up.
    void Drain(Amp::AmplitudeClient& client, double seconds = 5.0)
    {
        // The steady clock keeps the limit right when the system time is changed. Running out of
        // time is not reported; the caller's expectations have to notice it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // An empty queue alone does not end the loop: a request still waiting for its answer keeps
        // it going too.
        while ((client.PendingCount() > 0 || client.RequestInFlight()) &&
               std::chrono::steady_clock::now() < until)
        {
            client.UploadEvents();
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Event names in the order of acceptance; at() throws on an event without a type, which fails
    // the test.
    static std::vector<std::string> Names(const CollectorServer& server)
    {
        std::vector<std::string> names;
        for (const std::string& event : server.AcceptedEvents())
            names.push_back(nlohmann::json::parse(event).at("event_type"));
        return names;
    }

    std::string Url(const CollectorServer& server) const { return server.BaseUrl() + "/2/httpapi"; }

    std::filesystem::path m_folder;
    Amp::ClientLimits limits;
};

TEST_F(AmplitudeClientTest, BatchesCarryTheKeyAndEveryEventArrivesOnce)
{
    CollectorServer server({});
    ASSERT_TRUE(server.Start());
    Amp::AmplitudeClient client;
    StartClient(client, Url(server));
    const Amp::Property user[] = {{"session", int64_t(3)}, {"country", std::string_view("FR")}};
    client.SetUserProperties(user);
    LogEvents(client, 12);
    Drain(client);
    const std::vector<std::string> events = server.AcceptedEvents();
    ASSERT_EQ(events.size(), 12u);
    // A set keeps equal ids once, so 12 entries at the end prove that no two events share an id.
    std::set<std::string> insertIds;
    for (const std::string& text : events)
    {
        const nlohmann::json event = nlohmann::json::parse(text);
        insertIds.insert(event.at("insert_id").get<std::string>());
        EXPECT_EQ(event.at("device_id"), "device-1");
        EXPECT_EQ(event.at("user_properties").at("country"), "FR");
        EXPECT_EQ(event.at("event_properties").at("flag"), true);
    }
    EXPECT_EQ(insertIds.size(), 12u);
    EXPECT_EQ(Names(server).front(), "E0");
    EXPECT_EQ(Names(server).back(), "E11");
}

struct FailureCase
{
    const char* name;
    // The status the server answers with for its first `count` requests, before it starts to
    // accept.
    int status;
    int count;
};

class AmplitudeRetryTest : public AmplitudeClientTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(AmplitudeRetryTest, RetryableFailuresLoseNothingAndSendNothingTwice)
{
    CollectorOptions options;
    options.failStatus = GetParam().status;
    options.failCount = GetParam().count;
    // Even if the client waits the full second each time, three failures take about 3 s, inside
    // Drain's limit of 5.
    options.retryAfterSeconds = 1;
    CollectorServer server(options);
    ASSERT_TRUE(server.Start());
    Amp::AmplitudeClient client;
    StartClient(client, Url(server));
    LogEvents(client, 7);
    Drain(client);
    EXPECT_EQ(server.AcceptedEvents().size(), 7u);
    // Three failures need at least four requests: the three refused ones and one that gets
    // through.
    EXPECT_GE(server.BatchesReceived(), size_t(GetParam().count) + 1);
    EXPECT_EQ(server.DuplicatesDropped(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, AmplitudeRetryTest,
                         ::testing::Values(FailureCase{"ServerError", 500, 2},
                                           FailureCase{"Unavailable", 503, 1},
                                           FailureCase{"TooManyRequests", 429, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmplitudeClientTest, AnEventTheReceiverNamesIsDroppedAndTheRestAreSent)
{
    CollectorServer server({});
    ASSERT_TRUE(server.Start());
    Amp::AmplitudeClient client;
    StartClient(client, Url(server));
    // The refused event stands between two good pairs, so the check covers neighbours on both
    // sides as well as their order.
    LogEvents(client, 2, "A");
    client.LogEvent("", {}); // no event type: refused by name
    LogEvents(client, 2, "B");
    Drain(client);
    EXPECT_EQ(Names(server), (std::vector<std::string>{"A0", "A1", "B0", "B1"}));
}

TEST_F(AmplitudeClientTest, ARefusalOfTheWholeRequestIsNotRetriedForever)
{
    CollectorServer server({});
    ASSERT_TRUE(server.Start());
    Amp::AmplitudeClient client;
    StartClient(client, Url(server), ""); // no api key
    LogEvents(client, 3);
    Drain(client);
    // Extra frames after the drain give an unwanted retry the chance to show, which would raise
    // the batch count above 1.
    for (int i = 0; i < 20; ++i)
        RunFrames(1), client.Poll();
    EXPECT_EQ(server.BatchesReceived(), 1u);
    EXPECT_EQ(client.PendingCount(), 0u);
    EXPECT_TRUE(server.AcceptedEvents().empty());
}

TEST_F(AmplitudeClientTest, ARequestTooLargeIsSplitUntilItFits)
{
    CollectorOptions options;
    options.maxBodyBytes = 700;
    CollectorServer server(options);
    ASSERT_TRUE(server.Start());
    Amp::AmplitudeClient client;
    StartClient(client, Url(server));
    LogEvents(client, 20);
    Drain(client);
    EXPECT_EQ(server.AcceptedEvents().size(), 20u);
    // Groups of five would carry 20 events in four requests, so a fifth shows that the body limit
    // forced smaller ones.
    EXPECT_GT(server.BatchesReceived(), 4u);
}

TEST_F(AmplitudeClientTest, EventsNotYetDeliveredAreSentByTheNextRun)
{
    std::string deadUrl;
    {
        CollectorServer closed({});
        ASSERT_TRUE(closed.Start());
        deadUrl = Url(closed);
    } // nobody listens there any more
    {
        Amp::AmplitudeClient firstRun;
        StartClient(firstRun, deadUrl);
        LogEvents(firstRun, 4);
        // This drain cannot succeed and runs to its limit, hence the short time.
        Drain(firstRun, 0.3);
        EXPECT_EQ(firstRun.PendingCount(), 4u) << "a refused connection loses nothing";
    } // the run ends without delivering

    CollectorServer server({});
    ASSERT_TRUE(server.Start());
    Amp::AmplitudeClient secondRun;
    StartClient(secondRun, Url(server));
    // Nothing was logged in this run: the four events come from the folder the first client used.
    EXPECT_EQ(secondRun.PendingCount(), 4u);
    Drain(secondRun);
    EXPECT_EQ(Names(server), (std::vector<std::string>{"E0", "E1", "E2", "E3"}));

    // Sending the same events again (a crash before the outbox was rewritten) adds nothing.
    CollectorServer::Answer again = server.Receive(
        nlohmann::json{{"api_key", "key"}, {"events", {nlohmann::json::parse(server.AcceptedEvents()[0])}}}
            .dump());
    // A repeated event is answered like a new one, so a client that sends it again can take it off
    // its queue; only the server's counter tells the difference.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(server.AcceptedEvents().size(), 4u);
    EXPECT_EQ(server.DuplicatesDropped(), 1u);
}

TEST_F(AmplitudeClientTest, WithoutAnEndpointEventsGoToTheJournal)
{
    Amp::AmplitudeClient client;
    StartClient(client, "");
    LogEvents(client, 3);
    EXPECT_EQ(client.PendingCount(), 0u);
    // The client is still alive here, so the lines must have reached the file without waiting for
    // its destruction.
    std::ifstream journal(m_folder / "amplitude.jsonl");
    std::string line;
    int lines = 0;
    while (std::getline(journal, line))
    {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 3);
}

} // namespace
