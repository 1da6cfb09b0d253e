/*
 * Checks which events the Adjust adapter lets through and how it maps their parameters, and
 * separately the name rule of the Firebase adapter. The fixture builds and initializes an adapter
 * before each test; the tests then track events and read back the journal to see what was sent.
 */
#include "TarnModules/Analytics/AdjustAdapterEnabled.h"

#include "External/Adjust/AdjustClient.h"
#include "TarnModules/Analytics/AmplitudeAdapterEnabled.h"
#include "TarnModules/Analytics/AnalyticsModuleTracker.h"
#include "tests/TarnModules/Analytics/AnalyticsTestSupport.h"

#include <gtest/gtest.h>

namespace
{

namespace A = TarnModules::Analytics;

class AdjustAdapterTest : public Testing::AnalyticsWorldTest
{
protected:
    AdjustAdapterTest()
    {
        settings.adjustAttributionDelay = -1.0f;
        adapter = std::make_unique<A::AdjustAdapterEnabled>(
            settings, sessions, [](const A::AdjustAttribution&) {}, m_folder / "journal", nullptr);
        parameters =
            A::UserDataLoader::CreateNew<A::InstallParameters>(std::string(A::INSTALL_PARAMETERS_KEY));
        adapter->Initialize(*parameters);
    }
    // The client is a process-wide singleton, so it is reset to keep one test's state out of the
    // next.
    ~AdjustAdapterTest() override { External::Adjust::AdjustClient::Instance().Reset(); }

    std::vector<nlohmann::json> Events() const
    {
        // Keeps the trackEvent lines in journal order and skips other recorded calls, so the tests
        // can compare exact sequences.
        std::vector<nlohmann::json> events;
        for (const nlohmann::json& line : Journal("adjust"))
            if (line.at("call") == "trackEvent")
                events.push_back(line);
        return events;
    }

    A::AnalyticsModuleSettings settings;
    // Declared before the adapter, and so destroyed after it: the adapter sees later changes to
    // this tracker's user data.
    A::AnalyticsModuleTracker sessions;
    std::unique_ptr<A::AdjustAdapterEnabled> adapter;
    std::shared_ptr<A::InstallParameters> parameters;
};

TEST_F(AdjustAdapterTest, AProgressionEventGoesOnceAndOnlyInTheFirstThreeDays)
{
    adapter->TrackEvent("D3PROGRESSION_TOP_5", {});
    adapter->TrackEvent("D3PROGRESSION_TOP_5", {});
    adapter->TrackEvent("OTHER", {});
    adapter->TrackEvent("OTHER", {});
    // Day 4 is past the window, so TOP_20 must be missing from the tokens although it was never
    // sent before.
    sessions.UserData().daysAfterInstall = 4;
    adapter->TrackEvent("D3PROGRESSION_TOP_20", {});
    std::vector<std::string> tokens;
    for (const nlohmann::json& event : Events())
        tokens.push_back(event.at("token"));
    EXPECT_EQ(tokens, (std::vector<std::string>{"D3PROGRESSION_TOP_5", "OTHER", "OTHER"}));

    // Remembered across runs.
    A::AdjustAdapterEnabled nextRun(settings, sessions, {}, m_folder / "journal", nullptr);
    // Back on day 0 the window is open again, so the refusal of TOP_5 can come only from its
    // having been sent. TOP_50 is new and passes.
    sessions.UserData().daysAfterInstall = 0;
    EXPECT_FALSE(nextRun.MayBeTracked("D3PROGRESSION_TOP_5"));
    EXPECT_TRUE(nextRun.MayBeTracked("D3PROGRESSION_TOP_50"));
}

TEST_F(AdjustAdapterTest, APriceBecomesRevenueAndIsNotRepeatedAsAParameter)
{
    A::AnalyticsDictionary parameters;
    parameters.Add("price", 1.99);
    parameters.Add("currency", std::string("EUR"));
    parameters.Add("transactionId", std::string("t-1"));
    parameters.Add("item", std::string("skin"));
    parameters.Add("gift", std::monostate{});
    adapter->TrackEvent("PURCHASE", parameters);
    const std::vector<nlohmann::json> events = Events();
    // Stops the test here if the count is wrong, before events[0] is read.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].at("revenue").get<double>(), 1.99);
    EXPECT_EQ(events[0].at("currency"), "EUR");
    EXPECT_EQ(events[0].at("transactionId"), "t-1");
    // Comparing the whole object also proves that price, currency and transactionId were taken
    // out. The empty gift value arrives as the text "null".
    EXPECT_EQ(events[0].at("callbackParameters"), (nlohmann::json{{"item", "skin"}, {"gift", "null"}}));
}

TEST(FirebaseParamNameTest, NamesFollowTheVendorRule)
{
    Testing::LogCapture log;
    EXPECT_TRUE(A::FirebaseAdapterEnabled::ValidateFirebaseParamName(std::string(40, 'a')));
    // One character over the limit: 40 passes, 41 fails.
    EXPECT_FALSE(A::FirebaseAdapterEnabled::ValidateFirebaseParamName(std::string(41, 'a')));
    EXPECT_TRUE(log.Contains("Length has to be between 1 and 40"));
    EXPECT_FALSE(A::FirebaseAdapterEnabled::ValidateFirebaseParamName("9lives"));
    EXPECT_TRUE(log.Contains("First character (9) must match [a-zA-Z] rule"));
    EXPECT_FALSE(A::FirebaseAdapterEnabled::ValidateFirebaseParamName(""));
    // One error for each of the three refused names, and none for the accepted one.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 3);
}

} // namespace
