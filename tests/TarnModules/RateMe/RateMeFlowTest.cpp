/*
 * Plays the whole rate-me flow in a headless world, from the waiting time after the install to the
 * player's last answer. A test moves a stored registration into the past so that a condition
 * holds, starts the flow, taps buttons by object name and runs frames until the flow's task is
 * over. Each answer registers an event in the module's database, and these records decide whether
 * the popup may show again, so most checks read event counts and canBeShown. Fresh() stands for a
 * restart: what is known after it comes from storage. Feedback goes to a local server whose
 * address is passed through an environment variable.
 */
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/UI/InputField.h"
#include "TarnModules/RateMe/RateMe.h"
#include "TarnModules/RateMe/RateMeDebug.h"
#include "tests/TarnModules/RateMe/RateMeFixture.h"
#include "tests/TarnModules/RateMe/WebhookServer.h"
#include "tests/TarnModules/TempResources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace
{

using namespace TarnModules::RateMe;
using Engine::LogLevel;
using Instance = RateMeInstance;

// Sets the feedback address of the run for the life of the object.
class WebhookAddress
{
public:
    // The variable belongs to the whole process, so the object must exist before the feedback is
    // sent and live until it has been.
    explicit WebhookAddress(const std::string& url)
    {
        setenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE, url.c_str(), 1);
    }
    // Removes the variable instead of restoring an earlier value; the test without an address
    // relies on finding none.
    ~WebhookAddress() { unsetenv(InGamePopupFlow::WEBHOOK_ENVIRONMENT_VARIABLE); }
};

class RateMeFlowTest : public Testing::RateMeTest
{
protected:
    // Starts the flow with its first condition met and waits for the request popup.
    Engine::Task<> StartFlow()
    {
        // Four days are past the three that the first condition asks for.
        Age(Instance::GAME_INSTALLED_EVENT_NAME, 4.0);
        EXPECT_TRUE(RateMe::canBeShown());
        Engine::Task<> flow = RateMe::TryShowPopupAsync();
        // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
        // value. The task handed back is still open: it waits for the player's answer.
        EXPECT_NE(WaitFor<RequestPopupController>(), nullptr);
        return flow;
    }

    // Answers "No" to the request, writes `text` in the feedback popup and presses `button`;
    // false when the feedback popup never showed.
    bool WriteFeedback(const std::string& text, const char* button)
    {
        Tap("No");
        FeedbackPopupController* feedback = WaitFor<FeedbackPopupController>();
        if (!feedback)
            return false;
        // The text is set directly, without key presses; only the buttons go through the event
        // system.
        feedback->input->SetText(text);
        Tap(button);
        return true;
    }
};

TEST_F(RateMeFlowTest, FirstStartRegistersTheInstallOnceAndKeepsItsTime)
{
    RateMe::Initialize();
    EXPECT_EQ(Count(Instance::GAME_INSTALLED_EVENT_NAME), 1);
    // The time is kept to compare it with the one read after the restart.
    const auto installed = *Module().gameInstalledEvent().lastRegister();
    EXPECT_LE(installed, TarnModules::EventsManager::UtcNow());
    EXPECT_TRUE(m_log.Contains(std::string(RateMeDebug::TAG) + "Initialized"));
    RunFrames(2);

    Fresh();
    // A second registration here would make the count 2 and move the install time, which would
    // start the three days again at every launch.
    RateMe::Initialize();
    EXPECT_EQ(Count(Instance::GAME_INSTALLED_EVENT_NAME), 1);
    EXPECT_EQ(*Module().gameInstalledEvent().lastRegister(), installed);
    EXPECT_FALSE(RateMe::canBeShown()); // three days have not passed
}

TEST_F(RateMeFlowTest, NothingShowsWhileTheConditionDoesNotHold)
{
    // Just short of three days, so the refusal comes from the waiting time alone.
    Age(Instance::GAME_INSTALLED_EVENT_NAME, 2.9);
    const Engine::Task<> flow = RateMe::TryShowPopupAsync();
    EXPECT_TRUE(flow.IsCompleted());
    RunFrames(5);
    EXPECT_FALSE(IsShowing<RequestPopupController>());
    // A refused try is not counted as a trigger and raises no analytics event.
    EXPECT_EQ(Module().rule().timesTriggered(), 0);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(RateMeFlowTest, EachLaterMovesToTheNextConditionAndTheLastEndsTheAsking)
{
    const Engine::Task<> first = StartFlow();
    Tap("Later");
    RunFrames(2);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_EQ(Count(Instance::REMIND_ME_LATER_REQUESTED_EVENT_NAME), 1);
    EXPECT_FALSE(IsShowing<RequestPopupController>());
    EXPECT_EQ(World().Find(Instance::LAYER_NAME), nullptr); // the layer went with the flow

    // The second ask waits three days after the "later", the third seven.
    const struct
    {
        // Days since the last "later": 2.0 is short of three and 3.5 past it; that ask is answered
        // "later" again, so 6.0 is then measured against seven and 7.5 passes.
        double days;
        bool shows;
    } asks[] = {{2.0, false}, {3.5, true}, {6.0, false}, {7.5, true}};
    int laters = 1;
    for (const auto& ask : asks)
    {
        SCOPED_TRACE(ask.days);
        // Age counts back from now, not from the stored time, so 3.5 after 2.0 means 3.5 days and
        // not 5.5. It moves the time only; the count grows through the taps.
        Age(Instance::REMIND_ME_LATER_REQUESTED_EVENT_NAME, ask.days);
        EXPECT_EQ(RateMe::canBeShown(), ask.shows);
        if (!ask.shows)
            continue;
        const Engine::Task<> flow = RateMe::TryShowPopupAsync();
        ASSERT_NE(WaitFor<RequestPopupController>(), nullptr);
        Tap("Later");
        RunFrames(2);
        EXPECT_TRUE(flow.IsCompleted());
        // The first "later" came before the loop, so the two asks that show bring the count to 2
        // and then 3.
        EXPECT_EQ(Count(Instance::REMIND_ME_LATER_REQUESTED_EVENT_NAME), ++laters);
    }
    // Three answers of "later" for three conditions: never again, however long it has been.
    Age(Instance::REMIND_ME_LATER_REQUESTED_EVENT_NAME, 100.0);
    // With no condition left the answer is no longer a matter of time, which is why 100 days
    // change nothing.
    EXPECT_FALSE(Module().DoWeStillAllowThePopupToBeShown());
    EXPECT_FALSE(RateMe::canBeShown());
    const Engine::Task<> after = RateMe::TryShowPopupAsync();
    RunFrames(5);
    EXPECT_TRUE(after.IsCompleted());
    EXPECT_FALSE(IsShowing<RequestPopupController>());
    EXPECT_EQ(std::count(m_events.begin(), m_events.end(),
                         "POPUP_SCREEN_CLICKED AMPLITUDE name=rate_me screen_stage=1 button=later"),
              3);
}

TEST_F(RateMeFlowTest, DontAskAgainEndsTheFlowAtOnce)
{
    const Engine::Task<> flow = StartFlow();
    Tap("DontShowAgain");
    RunFrames(2);
    EXPECT_TRUE(flow.IsCompleted());
    EXPECT_EQ(Count(Instance::DONT_SHOW_AGAIN_REQUESTED_EVENT_NAME), 1);
    EXPECT_FALSE(RateMe::canBeShown());
    // The whole list is compared, so an extra event or another order would fail as well.
    EXPECT_EQ(m_events,
              (std::vector<std::string>{
                  "POPUP_SCREEN_SHOWN AMPLITUDE name=rate_me screen_stage=1",
                  "POPUP_SCREEN_CLICKED AMPLITUDE name=rate_me screen_stage=1 button=dont_show_again"}));
    Fresh(); // also after a restart
    EXPECT_FALSE(RateMe::canBeShown());
}

TEST_F(RateMeFlowTest, RateOpensTheStoreReviewSubstituteAndEndsTheAsking)
{
    const Engine::Task<> flow = StartFlow();
    Tap("Rate");
    StoreReviewPopupController* review = WaitFor<StoreReviewPopupController>();
    ASSERT_NE(review, nullptr);
    // The flow stays open while the substitute covers the game; only closing it ends the task.
    EXPECT_FALSE(flow.IsCompleted());
    EXPECT_TRUE(Module().settings().tracker()->expectOnApplicationPause);
    Tap("Submit");
    RunFrames(3);
    EXPECT_TRUE(flow.IsCompleted());
    EXPECT_FALSE(flow.IsFaulted());
    EXPECT_FALSE(IsShowing<StoreReviewPopupController>());
    EXPECT_EQ(Count(Instance::SYSTEM_POPUP_SHOWN_EVENT_NAME), 1);
    EXPECT_EQ(Module().rule().timesTriggered(), 1);
    EXPECT_FALSE(RateMe::canBeShown());
    // The stage names the popup: 1 is the request, 2 the feedback and 3 the store review. Submit
    // raises no event of its own.
    EXPECT_EQ(m_events, (std::vector<std::string>{
                            "POPUP_SCREEN_SHOWN AMPLITUDE name=rate_me screen_stage=1",
                            "POPUP_SCREEN_CLICKED AMPLITUDE name=rate_me screen_stage=1 button=rate",
                            "POPUP_SCREEN_SHOWN AMPLITUDE name=rate_me screen_stage=3"}));
}

// A store whose review request fails, or works, as the test says.
class ScriptedStore final : public IReviewManager
{
public:
    bool requestFails = true;
    int launches = 0;
    // The result is ready at once, so the tests need just a few frames. `info` is filled only on
    // success, and a caller has to look at `error` first.
    Engine::Task<RequestResult> RequestReviewFlow() override
    {
        RequestResult result;
        result.error = requestFails;
        if (!requestFails)
            result.info = ReviewInfo{"ticket"};
        return Engine::Task<RequestResult>::FromResult(result);
    }
    Engine::Task<bool> LaunchReviewFlow(const ReviewInfo&) override
    {
        ++launches;
        // After this result the test expects the system popup to be registered as shown.
        return Engine::Task<bool>::FromResult(false);
    }
};

TEST_F(RateMeFlowTest, AFailedStoreRequestRegistersNothingAndTheNextTryAsksAgain)
{
    // The test keeps its own share of the store, to change its script between two tries and to
    // read `launches` after the module has taken it.
    auto store = std::make_shared<ScriptedStore>();
    Module().SetReviewManager(store);
    const Engine::Task<> flow = StartFlow();
    Tap("Rate");
    RunFrames(2);
    EXPECT_TRUE(flow.IsCompleted());
    EXPECT_TRUE(
        m_log.Contains(std::string(RateMeDebug::TAG) + "There was an error REQUESTING the review flow"));
    EXPECT_EQ(store->launches, 0);
    // The event that ends the asking must not be registered when no review could be shown, or the
    // player would never be asked again.
    EXPECT_EQ(Count(Instance::SYSTEM_POPUP_SHOWN_EVENT_NAME), 0);
    EXPECT_FALSE(Module().settings().tracker()->expectOnApplicationPause);

    // Same condition, still holding: asked again; this time the store launches.
    store->requestFails = false;
    const Engine::Task<> again = RateMe::TryShowPopupAsync();
    ASSERT_NE(WaitFor<RequestPopupController>(), nullptr);
    Tap("Rate");
    RunFrames(2);
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_EQ(store->launches, 1);
    EXPECT_EQ(Count(Instance::SYSTEM_POPUP_SHOWN_EVENT_NAME), 1);
    EXPECT_TRUE(Module().settings().tracker()->expectOnApplicationPause); // the store covers the game now
}

TEST_F(RateMeFlowTest, NoThenSendPostsTheWrittenFeedbackAndEndsTheAsking)
{
    Testing::WebhookServer hook;
    const WebhookAddress address(hook.Url());
    const Engine::Task<> flow = StartFlow();
    // The spaces around the text are there to be trimmed; the line break inside it has to survive.
    ASSERT_TRUE(WriteFeedback("  More ships, please\n<and> a harbour  ", "Send"));
    RunFrames(2);
    EXPECT_TRUE(flow.IsCompleted()); // nobody waits for the webhook
    EXPECT_EQ(Count(Instance::FEEDBACK_SENT_EVENT_NAME), 1);
    EXPECT_FALSE(RateMe::canBeShown());
    // The post is still on its way when the flow ends, so real time must pass before the request
    // can be read.
    ASSERT_TRUE(RunUntil([&] { return !hook.Requests().empty(); }));
    const nlohmann::json body = nlohmann::json::parse(hook.Requests()[0].body);
    const std::string text = body["text"];
    // Parsing has undone the JSON escaping, and what remains is the markup escaping: the trimmed
    // text starts right after the raw quote mark, and its second line has an escaped one.
    EXPECT_EQ(text.rfind(">More ships, please\n&gt;&lt;and&gt; a harbour\n\nEXTRA DATA\n", 0), 0u) << text;
    EXPECT_NE(text.find("*Button pressed*: SEND\n"), std::string::npos);
    EXPECT_EQ(m_events.back(), "POPUP_SCREEN_CLICKED AMPLITUDE name=rate_me screen_stage=2 button=send");
}

struct FeedbackCase
{
    const char* text;
    const char* button;
    // The event that must have been registered exactly once after the answer.
    const char* registered;
    const char* sentButton; // null: nothing is sent
};

TEST_F(RateMeFlowTest, WrittenFeedbackGoesOutWhateverTheAnswerAndSpacesAreNotFeedback)
{
    const FeedbackCase cases[] = {
        {"   \n  ", "Send", Instance::FEEDBACK_SENT_EVENT_NAME.data(), nullptr},
        {"meh", "Later", Instance::REMIND_ME_LATER_REQUESTED_EVENT_NAME.data(), "REMIND_ME_LATER"},
        {"ok then", "Rate", Instance::SYSTEM_POPUP_SHOWN_EVENT_NAME.data(), "RATE"},
    };
    for (const FeedbackCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        // Each row needs a module that has never asked, as the answer of the row before would
        // block or delay the popup. The records are cleared through a newly read module, and the
        // second Fresh() drops that module so the next one starts from the cleared records.
        Fresh();
        Module().database().ResetAllMetaData();
        Fresh();
        Testing::WebhookServer hook;
        const WebhookAddress address(hook.Url());
        const Engine::Task<> flow = StartFlow();
        ASSERT_TRUE(WriteFeedback(c.text, c.button));
        // Only "Rate" leads to the store review; the other rows find nothing within 5 frames and
        // go on. Even "NotNow" leaves the review registered as shown.
        if (WaitFor<StoreReviewPopupController>(5))
            Tap("NotNow");
        RunFrames(2);
        EXPECT_TRUE(flow.IsCompleted());
        EXPECT_EQ(Count(c.registered), 1);
        if (c.sentButton)
        {
            ASSERT_TRUE(RunUntil([&] { return !hook.Requests().empty(); }));
            EXPECT_NE(hook.Requests()[0].body.find(std::string("*Button pressed*: ") + c.sentButton),
                      std::string::npos);
        }
        else
        {
            // The condition never holds, so this runs for the full second and its result means
            // nothing. It gives an unwanted post time to arrive before the empty list is checked.
            RunUntil([] { return false; }, std::chrono::seconds(1));
            EXPECT_TRUE(hook.Requests().empty());
        }
    }
}

TEST_F(RateMeFlowTest, AFailingWebhookClosesThePopupAndThePlayerLosesNothing)
{
    Testing::WebhookServer hook(500, "boom");
    const WebhookAddress address(hook.Url());
    const Engine::Task<> flow = StartFlow();
    ASSERT_TRUE(WriteFeedback("crashes when I win", "Send"));
    RunFrames(2);
    EXPECT_TRUE(flow.IsCompleted());
    EXPECT_FALSE(IsShowing<FeedbackPopupController>());
    EXPECT_EQ(Count(Instance::FEEDBACK_SENT_EVENT_NAME), 1);
    // The refusal arrives after the popup has closed and the flow has ended, so the log is the
    // place to wait for it.
    ASSERT_TRUE(
        RunUntil([&] { return m_log.Contains("There was an error sending the feedback to Slack."); }));
    RunFrames(20);
    EXPECT_EQ(hook.Requests().size(), 1u);
    int warnings = 0; // of the module's own (other modules may warn about the machine)
    for (const auto& line : m_log.Lines())
    {
        // The comparison adds 1 for a warning that carries the module's tag and 0 for any other
        // line.
        warnings += line.level == LogLevel::Warning && line.text.starts_with(RateMeDebug::TAG);
        EXPECT_EQ(line.text.find("secret-token"), std::string::npos) << line.text;
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(RateMeFlowTest, WithoutAnAddressTheFeedbackIsNotSentAndTheLogSaysSo)
{
    const Engine::Task<> flow = StartFlow();
    ASSERT_TRUE(WriteFeedback("hello", "Send"));
    RunFrames(2);
    EXPECT_TRUE(flow.IsCompleted());
    // The answer counts as given although nothing was posted.
    EXPECT_EQ(Count(Instance::FEEDBACK_SENT_EVENT_NAME), 1);
    EXPECT_TRUE(
        m_log.Contains(std::string(RateMeDebug::TAG) + "Feedback not sent: no webhook address is set"));
}

TEST_F(RateMeFlowTest, APopupSceneClosedUnansweredCountsAsLater)
{
    const Engine::Task<> flow = StartFlow();
    Engine::SceneManager& scenes = Engine::SceneManager::Instance();
    // The scene is taken away from outside, with no button pressed. The unloading task is kept but
    // not awaited; the frames below carry it out and let the flow notice.
    [[maybe_unused]] const auto unloading =
        scenes.UnloadSceneAsync(scenes.GetSceneByName(RequestPopupController::SCENE_NAME));
    RunFrames(4);
    EXPECT_TRUE(flow.IsCompleted());
    // Counting it as "later" means that the next ask has to wait for the next condition.
    EXPECT_EQ(Count(Instance::REMIND_ME_LATER_REQUESTED_EVENT_NAME), 1);
}

TEST_F(RateMeFlowTest, ResetAllConditionsOffersTheFlowAgainFromANewInstall)
{
    const Engine::Task<> flow = StartFlow();
    Tap("DontShowAgain");
    RunFrames(2);
    // The asking must really be over first, or the reset would prove nothing.
    ASSERT_FALSE(Module().DoWeStillAllowThePopupToBeShown());
    // Taken before the reset: the old install record was aged by four days, so only a new
    // registration can be at or after this time.
    const auto before = TarnModules::EventsManager::UtcNow();
    RateMe::ResetAllConditions();
    EXPECT_TRUE(Module().DoWeStillAllowThePopupToBeShown());
    EXPECT_EQ(Count(Instance::DONT_SHOW_AGAIN_REQUESTED_EVENT_NAME), 0);
    EXPECT_EQ(Count(Instance::GAME_INSTALLED_EVENT_NAME), 1);
    EXPECT_GE(*Module().gameInstalledEvent().lastRegister(), before);
    EXPECT_FALSE(RateMe::canBeShown()); // a new install: three days to wait
    // The exact edge: the check runs slightly after Age, so at least three days have passed and
    // the condition holds.
    Age(Instance::GAME_INSTALLED_EVENT_NAME, 3.0);
    EXPECT_TRUE(RateMe::canBeShown());
}

TEST_F(RateMeFlowTest, DamagedStoredRecordsStartTheModuleFreshWithAWarning)
{
    // The JSON breaks off inside its first record. It must be stored before Initialize, which is
    // when the database is read.
    Engine::PlayerPrefs::SetString("EVENT_DATABASE_RATE ME MODULE",
                                   "{\"m_serializedMetaData\": [{\"m_name\":");
    RateMe::Initialize();
    EXPECT_EQ(m_log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(m_log.Contains("The stored event database \"RATE ME MODULE\" could not be read"));
    EXPECT_EQ(Count(Instance::GAME_INSTALLED_EVENT_NAME), 1);
    EXPECT_FALSE(RateMe::canBeShown());
}

// Settings of the test's own: the in-game popups off.
TEST_F(RateMeFlowTest, WithTheInGameFlowOffEachTriggerGoesStraightToTheStoreReview)
{
    // The settings name the other resources by their paths, so "First" and "Second" below are the
    // two conditions. The second never holds, so it cannot be what lets the popup show.
    Testing::TempResources resources;
    resources.Write("RateMe/Settings", R"({"type": "RateMeSettings", "m_condition": "First",
        "m_retriggeringConditions": ["Second"], "m_tracker": "Tracker", "m_fakeSystemPopup": "RateMeStoreReviewPopup",
        "m_inGamePopupFlow": {"isEnabled": false}})");
    resources.Write("First", R"({"type": "ScriptableSimpleCondition", "m_isSatisfied": true})");
    resources.Write("Second", R"({"type": "ScriptableSimpleCondition", "m_isSatisfied": false})");
    resources.Write("Tracker", R"({"type": "RateMeTracker"})");
    // Settings already loaded would be used again; unloading them makes the module read the files
    // written above.
    Fresh();
    // With the in-game popups on, a shown store review ends the asking; here the second round must
    // trigger on the same condition again.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_TRUE(RateMe::canBeShown());
        EXPECT_EQ(Module().rule().condition, Module().settings().conditions()[0]);
        const Engine::Task<> flow = RateMe::TryShowPopupAsync();
        ASSERT_NE(WaitFor<StoreReviewPopupController>(), nullptr);
        EXPECT_FALSE(IsShowing<RequestPopupController>());
        Tap("Submit");
        RunFrames(3);
        EXPECT_TRUE(flow.IsCompleted());
        // One more registration for each round: 1, then 2.
        EXPECT_EQ(Count(Instance::SYSTEM_POPUP_SHOWN_EVENT_NAME), round);
    }
}

} // namespace
