/*
 * Passes event batches as text straight to CollectorServer::Receive, without a network, and checks
 * the status, the reason given in the body and that a refused batch leaves no accepted events
 * behind.
 */
#include "tools/navalcollector/CollectorServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{

// The last field is a piece of text the answer must contain, so the rest of the wording is free to
// change.
struct BadBatch
{
    const char* body;
    int status;
    const char* mentions;
};

TEST(CollectorServerTest, BadBatchesAreRefusedWithAReason)
{
    NavalCollector::CollectorOptions options;
    // With a limit of 2, three events are too many. They are empty as well, yet the answer is 413,
    // so the number is checked before the fields.
    options.maxEventsPerBatch = 2;
    NavalCollector::CollectorServer server(options);
    const BadBatch cases[] = {
        {"not json", 400, "Invalid JSON"},
        {"[]", 400, "api_key"},
        {R"({"events":[]})", 400, "api_key"},
        {R"({"api_key":"k"})", 400, "events"},
        {R"({"api_key":"k","events":{}})", 400, "events"},
        {R"({"api_key":"k","events":[{"device_id":"d"}]})", 400, "events_with_missing_fields"},
        {R"({"api_key":"k","events":[{"event_type":"x"}]})", 400, "device_id"},
        {R"({"api_key":"k","events":[{},{},{}]})", 413, "Too many"},
    };
    for (const BadBatch& c : cases)
    {
        const auto answer = server.Receive(c.body);
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_NE(answer.body.find(c.mentions), std::string::npos) << c.body << " -> " << answer.body;
    }
    EXPECT_TRUE(server.AcceptedEvents().empty());
}

TEST(CollectorServerTest, NamedEventsAreReportedByIndex)
{
    NavalCollector::CollectorServer server({});
    const auto answer = server.Receive(
        R"({"api_key":"k","events":[{"event_type":"a","device_id":"d"},{"event_type":"","device_id":"d"}]})");
    ASSERT_EQ(answer.status, 400);
    // The first event is complete and the second has an empty type, so the answer names index 1,
    // counted from zero. An empty text counts as missing.
    EXPECT_EQ(nlohmann::json::parse(answer.body).at("events_with_missing_fields").at("event_type"),
              nlohmann::json::array({1}));
    EXPECT_TRUE(server.AcceptedEvents().empty()) << "a refused batch keeps nothing";
}

} // namespace
