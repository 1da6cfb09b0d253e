/*
 * Runs the analytics module frame by frame in a headless world and checks which events reach the
 * Amplitude journal, in what order and with which values. Raised events wait in a pending queue
 * until the send gate opens, by an attribution or by the time-out, and then leave one a frame;
 * with Adjust switched off the start-up does not wait for it. Two times are driven separately:
 * RunFrames and RunSeconds move the engine, while m_clock, moved by hand, gives the dates and
 * session lengths.
 */
#include "TarnModules/Analytics/AnalyticsModule.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/Analytics/AnalyticsModuleTracker.h"
#include "tests/TarnModules/Analytics/AnalyticsTestSupport.h"

#include <gtest/gtest.h>

namespace
{

namespace A = TarnModules::Analytics;
using Names = std::vector<std::string>;

class AnalyticsModuleTest : public Testing::AnalyticsWorldTest
{
};

TEST_F(AnalyticsModuleTest, GateClosedHoldsEventsThenSendsOnePerFrameInOrder)
{
    // The default settings bring no attribution, so only the time-out of 10 s can open the gate
    // here.
    const Engine::Task<void> start = Start();
    ASSERT_TRUE(A::AnalyticsModule::IsInitialized());
    EXPECT_FALSE(start.IsCompleted()) << "the start-up waits for the send gate";

    A::AnalyticsDictionary data;
    data.Add("count", int32_t(5));
    data.Add("flag", true);
    data.Add("nothing", std::monostate{});
    tracker->Raise("A", &data);
    tracker->Raise("B");
    tracker->Raise("C");
    RunFrames(5);
    EXPECT_TRUE(AmplitudeEvents().empty());
    EXPECT_EQ(Module().PendingEvents().Count(), 5u); // two session events and A, B, C

    RunSeconds(9.7); // the attribution never comes: the wait times out at 10 s
    EXPECT_TRUE(AmplitudeEvents().empty());
    // The exact frame of the time-out is left open, so frames run singly until the start-up
    // completes. Stopping at once keeps the per-frame count below exact.
    for (int frame = 0; frame < 20 && !start.IsCompleted(); ++frame)
        RunFrames(1);
    ASSERT_TRUE(start.IsCompleted());
    const size_t sentAtOpening = AmplitudeEvents().size();
    EXPECT_LE(sentAtOpening, 1u);
    RunFrames(1);
    EXPECT_EQ(AmplitudeEvents().size(), sentAtOpening + 1) << "one pending event a frame";
    // The gate is open, but the queue is not empty: D joins its end.
    tracker->Raise("D");
    RunFrames(10);
    EXPECT_EQ(AmplitudeEventNames(),
              (Names{"LAUNCH_FIRST_TIME", "LAUNCH_SESSION_STARTED", "A", "B", "C", "D"}));

    // Waiting in the queue turns values into text: 5 becomes "5" and true becomes "True", while
    // null stays null.
    const nlohmann::json replayed = AmplitudeEvents()[2].at("event_properties");
    EXPECT_EQ(replayed.at("count"), "5");
    EXPECT_EQ(replayed.at("flag"), "True");
    EXPECT_TRUE(replayed.at("nothing").is_null());
    EXPECT_FALSE(AmplitudeEvents()[2].at("user_properties").contains("adjust_network_init"));
}

TEST_F(AnalyticsModuleTest, AttributionFromTheVendorThreadOpensTheGateAndAddsItsKeys)
{
    const Engine::Task<void> start = Start({{"adjustAttributionDelay", 0.05}});
    tracker->Raise("A");
    // The attribution needs real time, so each frame sleeps 2 ms: 400 frames give it at least 0.8
    // s against the delay of 0.05 set above.
    for (int frame = 0; frame < 400 && !start.IsCompleted(); ++frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        RunFrames(1);
    }
    ASSERT_TRUE(start.IsCompleted()) << "the attribution reached the main thread";
    EXPECT_LT(Engine::Time::RealtimeSinceStartup(), 10.0f) << "opened by the attribution, not the time-out";
    RunFrames(10);
    const Names names = AmplitudeEventNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[2], "A");
    EXPECT_EQ(names[3], "INSTALL_PARAMETERS_RECEIVED");
    const nlohmann::json user = AmplitudeEvents()[2].at("user_properties");
    EXPECT_EQ(user.at("adjust_network_init"), "Organic");
    EXPECT_EQ(user.at("adjust_network_act"), "Organic");
    EXPECT_EQ(user.at("media_source"), "Organic");
    EXPECT_FALSE(user.contains("adjust_costAmount_init")) << "no cost in this attribution";
    EXPECT_EQ(user.at("session"), "1") << "a replayed event carries its values as text";
    EXPECT_EQ(user.at("analytics_module_version"), "2.7.7");
}

TEST_F(AnalyticsModuleTest, AnEventBeforeTheSessionGoesAfterTheFirstEventOfTheSession)
{
    Engine::TaskCompletionSource<A::AnalyticsModule::AdvertisingIdentity> identity;
    // The test completes this task by hand, which holds the start-up between listening for events
    // and opening a session.
    A::AnalyticsModule::SetAdvertisingIdentitySource([&] { return identity.GetTask(); });
    const Engine::Task<void> start = Start({{"enableAdjustAndroid", false}});
    tracker->Raise("EARLY"); // the module listens, but no session is open yet
    identity.SetResult({"00000000-0000-0000-0000-000000000001", true});
    RunFrames(3);
    EXPECT_TRUE(start.IsCompleted());
    EXPECT_EQ(AmplitudeEventNames(), (Names{"LAUNCH_FIRST_TIME", "EARLY", "LAUNCH_SESSION_STARTED"}));
    EXPECT_EQ(AmplitudeEvents()[0].at("user_properties").at("idfa_gaid"),
              "00000000-0000-0000-0000-000000000001");
    // The lambda holds the local `identity` by reference, so it has to be removed before the test
    // returns.
    A::AnalyticsModule::SetAdvertisingIdentitySource({});
}

// One absence: its length, whether the tracker's interruption token is active meanwhile, and
// whether a new session must follow.
struct PauseCase
{
    double secondsAway;
    bool controlled;
    bool sessionEnds;
};

class AnalyticsPauseTest : public Testing::AnalyticsWorldTest, public ::testing::WithParamInterface<PauseCase>
{
};

TEST_P(AnalyticsPauseTest, APauseEndsTheSessionOnlyPastTheLimit)
{
    const PauseCase c = GetParam();
    (void)Start({{"enableAdjustAndroid", false}});
    RunFrames(3);
    tracker->interruptionToken.isActive = c.controlled;
    // These 20 s are the whole length of the session. The absence is added only after the pause,
    // so 301 s away still gives a session_time of 20, not 321.
    m_clock.AdvanceSeconds(20.0);
    Backend().QueuePause(true);
    // The queued pause needs a frame to be handled; without it the clock would move before the
    // module knows of the pause.
    RunFrames(1);
    m_clock.AdvanceSeconds(c.secondsAway);
    Backend().QueuePause(false);
    RunFrames(3);
    const Names names = AmplitudeEventNames();
    const Names expected = c.sessionEnds ? Names{"LAUNCH_FIRST_TIME", "LAUNCH_SESSION_STARTED",
                                                 "LAUNCH_SESSION_COMPLETED", "LAUNCH_SESSION_STARTED"}
                                         : Names{"LAUNCH_FIRST_TIME", "LAUNCH_SESSION_STARTED"};
    EXPECT_EQ(names, expected);
    if (c.sessionEnds)
    {
        const nlohmann::json completed = AmplitudeEvents()[2].at("event_properties");
        EXPECT_DOUBLE_EQ(completed.at("session_time").get<double>(), 20.0) << "measured up to the pause";
        // This event went out without waiting in the queue, so the session is still the number 2
        // and not a text.
        EXPECT_EQ(AmplitudeEvents()[3].at("user_properties").at("session"), 2);
    }
}

// 299 and 301 s lie on either side of the limit; the third case is past it, but the active token
// keeps the session open.
INSTANTIATE_TEST_SUITE_P(Pauses, AnalyticsPauseTest,
                         ::testing::Values(PauseCase{299.0, false, false}, PauseCase{301.0, false, true},
                                           PauseCase{301.0, true, false}));

TEST_F(AnalyticsModuleTest, SessionsCountPerDayAndOnlyTheFirstInstallationSessionIsFirstTime)
{
    A::AnalyticsModuleTracker sessions;
    sessions.StartSession();
    EXPECT_EQ(sessions.UserData().sessionCount, 1);
    EXPECT_EQ(sessions.UserData().sessionDuringDayCount, 1);
    EXPECT_EQ(sessions.UserData().activeDaysAfterInstall, 0);
    EXPECT_FALSE(sessions.UserData().isNewUser);
    m_clock.AdvanceSeconds(3600.0);
    sessions.StartSession(); // ends the open one first
    EXPECT_EQ(sessions.UserData().sessionDuringDayCount, 2);
    // From 13:00 on 4 January to 13:00 on the 5th: the count of the day restarts at 1, while the
    // total goes on to 3.
    m_clock.AdvanceSeconds(86400.0);
    sessions.StartSession();
    EXPECT_EQ(sessions.UserData().sessionDuringDayCount, 1);
    EXPECT_EQ(sessions.UserData().activeDaysAfterInstall, 1);
    EXPECT_EQ(sessions.UserData().daysAfterInstall, 1);
    EXPECT_EQ(sessions.UserData().sessionCount, 3);

    // A second run reads the record back: no second first-time launch.
    A::AnalyticsModuleTracker nextRun;
    EXPECT_FALSE(nextRun.UserData().isNewUser);
    EXPECT_EQ(nextRun.UserData().sessionCount, 3);
}

TEST_F(AnalyticsModuleTest, SettingsWithoutTheSessionTrackerLeaveTheModuleUninitialized)
{
    // The merge replaces the whole list, so RaisingTracker is the only tracker left.
    WriteSettings({{"trackers", {"RaisingTracker"}}});
    const Engine::Task<void> start = A::AnalyticsModule::Initialize();
    RunFrames(2);
    EXPECT_TRUE(start.IsCompleted()) << "the failure is logged, not thrown to the caller";
    EXPECT_FALSE(start.IsFaulted());
    EXPECT_FALSE(A::AnalyticsModule::IsInitialized());
    EXPECT_TRUE(m_log.Contains("no AnalyticsModuleTracker"));
    tracker->Raise("LOST");
    EXPECT_TRUE(AmplitudeEvents().empty());
}

TEST_F(AnalyticsModuleTest, QueuedEventsSurviveARestartAndKeepTheirInsertId)
{
    const Engine::Task<void> start = Start();
    tracker->Raise("A");
    RunFrames(2);
    std::string insertId;
    {
        // A second queue reads the log from disk while the module keeps its own in memory. The two
        // dequeues step past the session events to reach A.
        A::TrackEventCacheDataQueue reread; // what the next run would read
        reread.Open(m_folder / "journal" / "pending-events.jsonl");
        ASSERT_EQ(reread.Count(), 3u);
        reread.Dequeue();
        reread.Dequeue();
        EXPECT_EQ(reread.Peek().eventName, "A");
        insertId = reread.Peek().insertId;
    }
    ASSERT_FALSE(insertId.empty());

    RunSeconds(10.5);
    const std::vector<nlohmann::json> sent = AmplitudeEvents();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].at("insert_id"), insertId) << "a replay after a crash is recognised by the receiver";
}

} // namespace
