/*
 * Checks how time spans become whole units, how event conditions read a database, which problems
 * settings assets report, and what the tracker sends. Most asset cases write small JSON files to
 * temporary resources, load them by path and compare the collected errors in exact order. The
 * cases share process-wide state: the data folder, the loaded databases and assets, the webhook
 * environment variable and the tracker's event hook. They therefore can't run side by side in one
 * process, and whatever a case sets there has to be cleared before the next one.
 */
#include "TarnModules/RateMe/RateMeSettings.h"

#include "Engine/Platform/DataFolder.h"
#include "TarnModules/EventsManager/EventDatabase.h"
#include "TarnModules/RateMe/RateMe.h"
#include "TarnModules/RateMe/RateMeConditions.h"
#include "TarnModules/RateMe/RateMeTracker.h"
#include "tests/Support/TestWorld.h"
#include "tests/TarnModules/TempResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace
{

using namespace TarnModules::RateMe;
using Errors = std::vector<std::string>;
using TarnModules::EventsManager::UtcTicks;
using namespace std::chrono_literals;

// One row of the conversion table. The expected count is signed because a span may be negative, as
// when the event lies in the future.
struct UnitCase
{
    std::chrono::seconds span;
    ETimeUnit unit;
    int32_t expected;
};

TEST(TimeSpanExtensionsTest, SpansAreWholeUnitsTruncatedTowardZero)
{
    using enum ETimeUnit;
    // The rows sit next to unit boundaries, where truncation shows. 119 s is 1.98 minutes and
    // gives 1; -119 s gives -1, where rounding down would give -2. Three days less one second is
    // still 2 days, and 13 days hold only 1 full week.
    const UnitCase cases[] = {
        {59s, SECONDS, 59},         {119s, MINUTES, 1},    {-119s, MINUTES, -1},    {7199s, HOURS, 1},
        {86400s * 3 - 1s, DAYS, 2}, {86400s * 3, DAYS, 3}, {86400s * 13, WEEKS, 1}, {86400s * 14, WEEKS, 2},
    };
    for (const UnitCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.span.count()) + " s in " + EnumName(c.unit));
        EXPECT_EQ(TimeSpanExtensions::ToTimeUnit(std::chrono::duration_cast<UtcTicks>(c.span), c.unit),
                  c.expected);
    }
    // A value outside the enum must throw instead of returning some number. The try block is used
    // because the message is compared as well as the type; if nothing is thrown, ADD_FAILURE marks
    // the test as failed.
    try
    {
        (void)TimeSpanExtensions::ToTimeUnit(UtcTicks(0), static_cast<ETimeUnit>(9));
        ADD_FAILURE() << "an unknown unit was accepted";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "(╯°□°)╯︵ ┻━┻");
    }
}

// Gives each test its own data folder, temporary resources and a fresh database. Members are built
// before the constructor body runs, so the folder already has a path when the root is set, while
// m_database stays null until the body assigns it.
class RateMeConditionsTest : public ::testing::Test
{
protected:
    RateMeConditionsTest()
    {
        Engine::DataFolder::SetRoot(m_folder.Path());
        // Instances left by an earlier test go after the root has moved and before the new
        // database is made. The tests count registrations from zero, so leftovers under the same
        // name would shift their results.
        TarnModules::EventsManager::EventDatabase::UnloadAllInstances();
        RegisterRateMeAssetTypes();
        m_database = std::make_shared<TarnModules::EventsManager::EventDatabase>("CONDITIONS TEST");
    }
    // This body runs before the members are destroyed, so the root points back to the shared test
    // data before m_folder goes away. The members then go in reverse order: m_database,
    // m_resources, m_folder.
    ~RateMeConditionsTest() override
    {
        TarnModules::EventsManager::EventDatabase::UnloadAllInstances();
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }

    Testing::ScopedTempFolder m_folder;
    Testing::TempResources m_resources;
    std::shared_ptr<TarnModules::EventsManager::EventDatabase> m_database;
};

TEST_F(RateMeConditionsTest, ConditionsReadCountsAndAgesFromTheDatabase)
{
    // The condition is filled by hand, without an asset. It reads the database again at each call,
    // so the same object answers false after one registration and true after the second, when 2 >=
    // 2.
    EventRegisterCountCondition count;
    count.database = m_database;
    count.eventName = "Match Won";
    count.compareMethod = TarnModules::RuleSystem::ECompareMethod::GREATER_THAN_OR_EQUAL_TO;
    count.targetValue = 2;
    m_database->Register("Match Won");
    EXPECT_FALSE(count.IsSatisfied());
    m_database->Register("Match Won");
    EXPECT_TRUE(count.IsSatisfied());

    EventLastRegisterCondition age;
    age.database = m_database;
    age.eventName = "Match Won";
    age.timeUnit = ETimeUnit::HOURS;
    EXPECT_EQ(age.GetCurrentValue(), 0);
    // Moves the last registration 5 h 59 min into the past. Whole hours are truncated, so the age
    // is 5 and not 6, and the minute to spare absorbs the time that passes before the next line
    // reads the clock.
    m_database->GetMetaData("Match Won").SetLastRegister(TarnModules::EventsManager::UtcNow() - 5h - 59min);
    EXPECT_EQ(age.GetCurrentValue(), 5);
    age.eventName = "Never Happened";
    EXPECT_EQ(age.GetCurrentValue(), 0); // nothing to measure from

    // Only the database is set here, because the event name is a default of the type itself and is
    // there before an asset or a caller supplies anything.
    TimeSinceInstallCondition install;
    install.database = m_database;
    EXPECT_EQ(install.eventName, "Game Installed");
}

TEST_F(RateMeConditionsTest, AssetFormsCopyTheirFieldsAndValidateThem)
{
    // The type member selects the registered class, and enum members are written by their names.
    // Each asset gets values that can be told apart after loading.
    m_resources.Write("Count", R"({"type": "ScriptableEventRegisterCountCondition", "m_eventName": "Shot",
                                   "m_compareMethod": "EQUAL_TO", "m_targetValue": 1})");
    m_resources.Write("Age", R"({"type": "ScriptableEventLastRegisterCondition", "m_eventName": "Shot",
                                 "m_timeUnit": "MINUTES", "m_targetValue": 0})");
    m_resources.Write("Install", R"({"type": "ScriptableTimeSinceInstallCondition", "m_timeUnit": "WEEKS",
                                     "m_targetValue": 2})");
    const auto count = Engine::ScriptableObjects::Load<ScriptableEventRegisterCountCondition>("Count");
    const auto age = Engine::ScriptableObjects::Load<ScriptableEventLastRegisterCondition>("Age");
    const auto install = Engine::ScriptableObjects::Load<ScriptableTimeSinceInstallCondition>("Install");
    // Stops the test here if a load failed, since the lines below dereference all three pointers.
    ASSERT_TRUE(count && age && install);
    EXPECT_EQ(count->eventName(), "Shot");
    EXPECT_EQ(age->timeUnit(), ETimeUnit::MINUTES);
    EXPECT_EQ(install->timeUnit(), ETimeUnit::WEEKS);
    EXPECT_EQ(install->condition->eventName, "Game Installed");
    // Replaces the database of the run-time condition inside the asset with the test's own. One
    // registered "Shot" then meets EQUAL_TO 1 through the asset's forwarding call.
    count->condition->database = m_database;
    m_database->Register("Shot");
    EXPECT_TRUE(count->IsSatisfied());

    struct Case
    {
        const char* json;
        Errors errors;
    };
    // The rules differ by type. The count condition rejects a blank name but says nothing of its
    // target of -1, while the age condition reports both, the name first. The install condition is
    // checked here for a negative target only, and 0 is the lowest target accepted.
    const Case cases[] = {
        {R"({"type": "ScriptableEventRegisterCountCondition", "m_eventName": " ", "m_targetValue": -1})",
         {"Please, input a valid event name"}},
        {R"({"type": "ScriptableEventLastRegisterCondition", "m_eventName": "", "m_targetValue": -1})",
         {"Please, input a valid event name", "Target Value cannot represent negative times"}},
        {R"({"type": "ScriptableTimeSinceInstallCondition", "m_targetValue": -3})",
         {"Target Value cannot represent negative times"}},
        {R"({"type": "ScriptableTimeSinceInstallCondition", "m_targetValue": 0})", {}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // Loading keeps one object per path, so each row needs a path of its own; a reused one
        // would return the object of the first row.
        const std::string path = "Check" + std::to_string(index++);
        m_resources.Write(path, c.json);
        const auto condition =
            Engine::ScriptableObjects::Load<TarnModules::RuleSystem::AScriptableCondition>(path);
        ASSERT_TRUE(condition);
        Errors errors;
        // The returned flag and the list must agree: true goes with an empty list, false with at
        // least one message.
        EXPECT_EQ(condition->IsValid(errors), c.errors.empty());
        EXPECT_EQ(errors, c.errors);
    }
}

// One settings asset with the messages expected from it, in order. The JSON leaves out the type
// member, which the loop adds.
struct SettingsCase
{
    const char* what;
    const char* json;
    Errors errors;
};

TEST_F(RateMeConditionsTest, SettingsValidationNamesEachProblem)
{
    // The environment takes precedence over the asset, so a variable set on the machine would
    // supply an address and hide the expected message about the empty URL.
    unsetenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE);
    // These three assets are shared by the rows through their paths. "Good" is valid although it
    // isn't satisfied, since validation doesn't ask for the condition's answer; "Bad" fails
    // because of its negative target.
    m_resources.Write("Good", R"({"type": "ScriptableSimpleCondition"})");
    m_resources.Write("Bad", R"({"type": "ScriptableTimeSinceInstallCondition", "m_targetValue": -1})");
    m_resources.Write("Tracker", R"({"type": "RateMeTracker"})");
    const char* trackerMissing =
        "The analytics tracker is missing: please contact the core team of the modules' maker";
    // Messages come in the order condition, tracker, popup flow, retriggering conditions. Leaving
    // out isEnabled keeps the flow on, and switching it off drops the demands for its parts and
    // for retriggering conditions. The webhook URL is missed in the fourth row, which has a
    // feedback popup, but not in the last, which has none. Positions count from 1: the null entry
    // at index 1 is reported as position 2, and "Bad" at index 2 as position 3.
    const SettingsCase cases[] = {
        {"complete",
         R"({"m_condition": "Good", "m_retriggeringConditions": ["Good"], "m_tracker": "Tracker",
            "m_inGamePopupFlow": {"canvas": "C", "requestPopup": "R", "feedbackPopup": "F", "slackWebhookURL": "https://hook"}})",
         {}},
        {"no condition, no tracker, flow off",
         R"({"m_inGamePopupFlow": {"isEnabled": false}})",
         {"The condition cannot be null", trackerMissing}},
        {"condition with errors",
         R"({"m_condition": "Bad", "m_tracker": "Tracker", "m_inGamePopupFlow": {"isEnabled": false}})",
         {"The condition has some errors"}},
        {"flow on without its parts",
         R"({"m_condition": "Good", "m_tracker": "Tracker", "m_inGamePopupFlow": {"feedbackPopup": "F"}})",
         {"Canvas can't be null", "Request Popup can't be null", "Slack Webhook URL can't be empty",
          "You need at least one retriggering condition"}},
        {"retriggering entries",
         R"({"m_condition": "Good", "m_tracker": "Tracker", "m_retriggeringConditions": ["Good", null, "Bad"],
            "m_inGamePopupFlow": {"canvas": "C", "requestPopup": "R"}})",
         {"The retriggering condition at position 2 is null",
          "The triggering condition at position 3 has some errors"}},
    };
    int index = 0;
    for (const SettingsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = "Settings" + std::to_string(index++);
        nlohmann::json json = nlohmann::json::parse(c.json);
        json["type"] = "RateMeSettings";
        m_resources.Write(path, json.dump());
        const auto settings = Engine::ScriptableObjects::Load<RateMeSettings>(path);
        ASSERT_TRUE(settings);
        Errors errors;
        EXPECT_EQ(settings->IsValid(errors), c.errors.empty());
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(RateMeConditionsTest, TheWebhookAddressComesFromTheEnvironmentBeforeTheAsset)
{
    InGamePopupFlow flow;
    flow.slackWebhookURL = "https://from.asset/hook";
    unsetenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE);
    EXPECT_EQ(flow.WebhookAddress(), "https://from.asset/hook");
    // The flow object isn't rebuilt between the steps, so the address has to be looked up at each
    // call. The last argument lets setenv overwrite an existing value.
    setenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE, "http://127.0.0.1:9/hook", 1);
    EXPECT_EQ(flow.WebhookAddress(), "http://127.0.0.1:9/hook");
    // A variable that is set but empty counts as absent, so the asset's address is used again.
    setenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE, "", 1);
    EXPECT_EQ(flow.WebhookAddress(), "https://from.asset/hook");
    unsetenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE);
}

// Runs without the fixture, so the settings come from the resources the test process normally sees
// and not from temporary ones.
TEST(ShippedRateMeSettingsTest, AreCompleteButForTheWebhookAddressOfTheDeployment)
{
    unsetenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE);
    // Drops the objects that earlier tests loaded, so the settings and the assets they refer to
    // are read anew.
    Engine::ScriptableObjects::UnloadAll();
    RegisterRateMeAssetTypes();
    const std::shared_ptr<RateMeSettings> settings = RateMeSettings::Load();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->conditions().size(), 3u);
    Errors errors;
    EXPECT_FALSE(settings->IsValid(errors));
    EXPECT_EQ(errors, (Errors{"Slack Webhook URL can't be empty"})); // no address is built in
    // The same loaded object turns valid once the variable holds an address, which shows that
    // validation looks at the address in effect and not only at the asset's field.
    setenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE, "https://example.invalid/hook", 1);
    errors.clear();
    EXPECT_TRUE(settings->IsValid(errors));
    // The variable and the loaded assets would outlive this test, so both are cleared for the
    // tests that follow.
    unsetenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE);
    Engine::ScriptableObjects::UnloadAll();
}

TEST(RateMeTrackerTest, AnExpectedPauseHoldsTheSessionOnceAndOnlyOnce)
{
    RateMeTracker tracker;
    tracker.OnApplicationPause(true); // not expected: nothing happens
    EXPECT_FALSE(tracker.interruptionToken.isActive);
    // The flag arms a single pause. The pause activates the token; the resume releases it and
    // lowers the flag by itself, so a second pause has no effect unless the caller raises the flag
    // again.
    tracker.expectOnApplicationPause = true;
    tracker.OnApplicationPause(true);
    EXPECT_TRUE(tracker.interruptionToken.isActive);
    tracker.OnApplicationPause(false);
    EXPECT_FALSE(tracker.interruptionToken.isActive);
    EXPECT_FALSE(tracker.expectOnApplicationPause);
    tracker.OnApplicationPause(true); // the expectation ended with the resume
    EXPECT_FALSE(tracker.interruptionToken.isActive);
}

TEST(RateMeTrackerTest, EachReporterSendsItsStageAndButton)
{
    std::vector<std::string> events;
    // The hook is static and its lambda refers to the local list of events. It has to be emptied
    // before this function returns, or a later event would write to a destroyed vector.
    TarnModules::Analytics::AScriptableTracker::SetOnEventTracked(
        [&](std::string_view name, const TarnModules::Analytics::AnalyticsDictionary* data,
            TarnModules::Analytics::ETrackingEndpoint endpoint)
        {
            // The separator encodes the endpoint: an event sent elsewhere gets "?" in place of ":"
            // and no longer matches its expected line.
            std::string line = std::string(name) +
                               (endpoint == TarnModules::Analytics::ETrackingEndpoint::AMPLITUDE ? ":" : "?");
            // Pairs are written in the order the dictionary yields them, so the comparison also
            // fixes that order: button comes last, although it would sort first.
            for (const auto& [key, value] : *data)
                line += " " + key + "=" + TarnModules::Analytics::ToText(value);
            events.push_back(line);
        });
    RateMeTracker tracker;
    tracker.OnRequestPopupShown();
    tracker.OnFeedbackPopupShown();
    tracker.OnSystemPopupShown();
    tracker.OnRequestPopupPositiveResponse();
    tracker.OnRequestPopupNegativeResponse();
    tracker.OnRequestPopupLaterResponse();
    tracker.OnRequestPopupDontShowAgainResponse();
    tracker.OnFeedbackPopupSendResponse();
    tracker.OnFeedbackPopupRateResponse();
    tracker.OnFeedbackPopupLaterResponse();
    TarnModules::Analytics::AScriptableTracker::SetOnEventTracked({});
    // Stage 1 is the request popup, 2 the feedback popup and 3 the system popup, which reports
    // only that it was shown. The button "rate" occurs in stages 1 and 2, so only the stage tells
    // those clicks apart.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "POPUP_SCREEN_SHOWN: name=rate_me screen_stage=1",
                          "POPUP_SCREEN_SHOWN: name=rate_me screen_stage=2",
                          "POPUP_SCREEN_SHOWN: name=rate_me screen_stage=3",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=1 button=rate",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=1 button=no",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=1 button=later",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=1 button=dont_show_again",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=2 button=send",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=2 button=rate",
                          "POPUP_SCREEN_CLICKED: name=rate_me screen_stage=2 button=later",
                      }));
}

} // namespace
