/*
 * Checks when the session tracker posts its two events: a new session on creation and after a long
 * absence, a pause on going to the background or quitting. The fixture registers a bus first and
 * turns each event into a word in m_events, so a test compares both number and order. Pauses are
 * queued in the backend and reach the tracker when a frame runs.
 */
#include "GameModules/Frame/SessionTracker.h"

#include "Engine/Core/World.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Game;

class SessionTrackerTest : public Testing::WorldTest
{
protected:
    SessionTrackerTest()
    {
        auto bus = std::make_shared<DefaultEventBus>(false);
        Services::Set<IEventBus>(bus);
        // Subscribed before a test makes its tracker, because the tracker posts the first session
        // from its constructor and a later subscriber would miss it.
        m_subscriptions.Subscribe<OnApplicationPaused>(*bus, [this](const OnApplicationPaused&)
                                                       { m_events.push_back("paused"); });
        m_subscriptions.Subscribe<OnNewSessionStarted>(*bus, [this](const OnNewSessionStarted&)
                                                       { m_events.push_back("session"); });
    }
    ~SessionTrackerTest() override { Services::Clear(); }

    // Away for `seconds` of real time, then back.
    void PauseAndResume(double seconds)
    {
        // The seconds pass as real time along with the pause, so the resume in the next frame sees
        // them as the absence.
        Backend().QueuePause(true, seconds);
        RunFrames(1);
        Backend().QueuePause(false);
        RunFrames(1);
    }

    std::vector<std::string> m_events;
    // Declared last and so destroyed first, before the m_events that its handlers write to.
    Subscriptions m_subscriptions;
};

TEST_F(SessionTrackerTest, CreationStartsTheFirstSessionOnAKeptObject)
{
    SessionTracker tracker;
    EXPECT_EQ(m_events, (std::vector<std::string>{"session"}));
    ASSERT_NE(SessionTracker::Helper(), nullptr);
    const Engine::GameObject& object = SessionTracker::Helper()->GetGameObject();
    EXPECT_EQ(object.Name(), "SessionTracker");
    EXPECT_EQ(object.SceneId(), World().KeptSceneId());
}

struct AbsenceCase
{
    double secondsAway;
    std::vector<std::string> expected;
};

TEST_F(SessionTrackerTest, ResumeStartsANewSessionOnlyAfterMoreThanTheTimeout)
{
    // 299 and 301 seconds lie on either side of the timeout. The short absence after the long one
    // shows that each is measured from its own pause and not added up.
    const AbsenceCase cases[] = {
        {299.0, {"paused"}},
        {301.0, {"paused", "session"}},
        {10.0, {"paused"}},
    };
    SessionTracker tracker;
    RunFrames(1);
    for (const AbsenceCase& c : cases)
    {
        m_events.clear();
        PauseAndResume(c.secondsAway);
        EXPECT_EQ(m_events, c.expected) << c.secondsAway << " s away";
    }
}

TEST_F(SessionTrackerTest, RepeatedPauseIsIgnoredAndAbsenceCountsFromTheFirst)
{
    SessionTracker tracker;
    m_events.clear();
    Backend().QueuePause(true, 200.0);
    RunFrames(1);
    // A second pause without a resume posts nothing and must not restart the clock: 200 + 150 =
    // 350 s is past the timeout, while 150 s alone would start no session.
    Backend().QueuePause(true, 150.0);
    RunFrames(1);
    EXPECT_EQ(m_events, (std::vector<std::string>{"paused"}));
    Backend().QueuePause(false);
    RunFrames(1);
    EXPECT_EQ(m_events, (std::vector<std::string>{"paused", "session"})); // 350 s since the first
}

TEST_F(SessionTrackerTest, ResumeWithoutPausePostsNothing)
{
    SessionTracker tracker;
    m_events.clear();
    // Far more than the timeout passes, but with no pause before it the resume has no absence to
    // measure.
    World().AdvanceRealtime(1000.0);
    Backend().QueuePause(false);
    RunFrames(2);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(SessionTrackerTest, QuittingIsALastPauseUnlessAlreadyPaused)
{
    SessionTracker tracker;
    m_events.clear();
    World().NotifyApplicationQuit();
    EXPECT_EQ(m_events, (std::vector<std::string>{"paused"}));
    m_events.clear();
    Backend().QueuePause(true);
    RunFrames(1);
    // The application is already paused here, so quitting adds no second post.
    World().NotifyApplicationQuit();
    EXPECT_EQ(m_events, (std::vector<std::string>{"paused"})) << "only the real pause posts";
}

TEST_F(SessionTrackerTest, SecondTrackerSharesTheHelper)
{
    SessionTracker first;
    SessionTrackerHelper* helper = SessionTracker::Helper();
    // Counted once the first tracker has its helper, so any object made by the second would show.
    const size_t objects = World().ObjectCount();
    SessionTracker second;
    EXPECT_EQ(SessionTracker::Helper(), helper);
    EXPECT_EQ(World().ObjectCount(), objects);
    EXPECT_EQ(m_events, (std::vector<std::string>{"session"}));
    PauseAndResume(1.0);
    EXPECT_EQ(m_events, (std::vector<std::string>{"session", "paused"})); // one helper, one post
}

TEST_F(SessionTrackerTest, MissingBusIsReportedNotFatal)
{
    // Setting null takes the bus away, so the post from the constructor has nowhere to go. It must
    // end as a log line naming the event.
    Services::Set<IEventBus>(nullptr);
    SessionTracker tracker;
    EXPECT_TRUE(m_log.Contains("OnNewSessionStarted"));
}

} // namespace
