/*
 * Drives match scenes and the tracker through the real event bus and compares what gets tracked
 * with what each match should report. The fixture hooks the static tracking callback and copies
 * each event into one list, in order of arrival, so the tests address events by position. Opening
 * a scene and posting a finished game stand in for a played match. The bus, callback, registries
 * and services are global, so the fixture sets them up before each test and clears them after it.
 */
#include "Game/Analytics/MatchAnalytics.h"

#include "Engine/Scenes/SceneManager.h"
#include "Game/Analytics/AnalyticsTracker.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

namespace A = TarnModules::Analytics;

struct Heard
{
    std::string name;
    A::AnalyticsDictionary data;
};

class MatchAnalyticsTest : public Testing::WorldTest
{
protected:
    MatchAnalyticsTest()
    {
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>(false));
        A::AScriptableTracker::SetOnEventTracked(
            [this](std::string_view name, const A::AnalyticsDictionary* data, A::ETrackingEndpoint)
            {
                heard.push_back({std::string(name), {}});
                // An event without data still gets an entry, with an empty dictionary, so
                // positions in the list count events and not only those carrying values.
                if (data)
                    heard.back().data.CopyFrom(*data);
            });
        Engine::SceneManager::Register("FirstSea", [](Engine::Scene) {});
        Engine::SceneManager::Register("SecondSea", [](Engine::Scene) {});
        Engine::SceneManager::Register("Lobby", [](Engine::Scene) {});
    }
    ~MatchAnalyticsTest() override
    {
        // The callback captures this fixture, so it has to be replaced before the list it writes
        // to is destroyed.
        A::AScriptableTracker::SetOnEventTracked({});
        A::TrackerRegistry::Clear();
        Game::Services::Clear();
    }

    void Open(const char* scene)
    {
        (void)Engine::SceneManager::Instance().LoadSceneAsync(scene);
        RunFrames(3);
    }
    void Finish(bool localPlayerWon, int32_t winner)
    {
        Game::Services::Get<Game::IEventBus>()->Post(Game::OnGameFinished{localPlayerWon, winner});
    }
    // The key must be present in that event, since the found pointer is dereferenced directly; an
    // index past the end throws instead.
    const A::AnalyticsValue& Value(size_t event, const char* key) { return *heard.at(event).data.Find(key); }

    std::vector<Heard> heard;
};

TEST_F(MatchAnalyticsTest, EachMatchSceneIsALevelAndItsEndReportsTheResult)
{
    const Game::MatchAnalytics analytics({"FirstSea", "SecondSea"});
    Open("Lobby");
    EXPECT_TRUE(heard.empty()) << "the lobby is no level";
    Open("SecondSea");
    Finish(false, 2);
    Open("FirstSea");
    Finish(false, 0);
    Finish(true, 1); // a second end of the same match reports nothing
    // Two matches give a start and an end each. The lobby and the repeated end add nothing.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].name, "GAME_LEVEL_STARTED");
    // Levels count from 1 in the order given to the constructor, so the second scene is 2.
    EXPECT_EQ(std::get<int32_t>(Value(0, "level")), 2);
    EXPECT_EQ(heard[1].name, "GAME_LEVEL_COMPLETED");
    EXPECT_EQ(std::get<std::string>(Value(1, "result")), "loss");
    EXPECT_EQ(std::get<int32_t>(Value(1, "matchmaking_time")), 0) << "against the bot";
    EXPECT_EQ(std::get<std::string>(Value(1, "type")), "match");
    // Without a local win, winner 0 reads as a draw and winner 2, above, as a loss.
    EXPECT_EQ(std::get<std::string>(Value(3, "result")), "draw");
    EXPECT_EQ(std::get<std::string>(Value(3, "reason")), "time");
    EXPECT_EQ(Game::AnalyticsTracker::Instance().UserData().totalMatchesPlayed, 2);
}

TEST_F(MatchAnalyticsTest, MatchmakingTimesKeepTheirRecordsAndTheSessionEndCarriesTraining)
{
    Game::AnalyticsTracker& tracker = Game::AnalyticsTracker::Instance();
    A::AnalyticsDictionary keys;
    tracker.UserData().Populate(keys);
    // Before the first search these keys are left out altogether, not sent as zero.
    for (const char* absent : {"highest_mm_time_success", "highest_mm_time_fail", "last_mm_time",
                               "last_mm_result", "lowest_mm_time"})
        EXPECT_FALSE(keys.Contains(absent)) << absent;
    tracker.TrackMatchmakingFailed(12, "timeout");
    keys.Clear();
    tracker.UserData().Populate(keys);
    EXPECT_EQ(std::get<int32_t>(*keys.Find("highest_mm_time_fail")), 12);
    EXPECT_EQ(std::get<std::string>(*keys.Find("last_mm_result")), "fail");
    // A first search of 12 is both the longest failure and the shortest time so far, while the
    // success record stays absent.
    EXPECT_EQ(std::get<int32_t>(*keys.Find("lowest_mm_time")), 12);
    EXPECT_FALSE(keys.Contains("highest_mm_time_success"));
    EXPECT_EQ(std::get<int32_t>(Value(0, "matchmakingTime")), 12);

    for (int i = 0; i < 3; ++i)
        tracker.TrackTrainingUsed();
    tracker.TrackTrainingHit();
    A::AnalyticsDictionary sessionEnd;
    tracker.PopulateExtraEventData("LAUNCH_SESSION_COMPLETED", sessionEnd);
    EXPECT_EQ(std::get<int32_t>(*sessionEnd.Find("training_used")), 3);
    EXPECT_EQ(std::get<int32_t>(*sessionEnd.Find("training_hit")), 1);
    // Filling the event takes the counts with it: the first call reports 3 uses, the next one 0.
    A::AnalyticsDictionary next;
    tracker.PopulateExtraEventData("LAUNCH_SESSION_COMPLETED", next);
    EXPECT_EQ(std::get<int32_t>(*next.Find("training_used")), 0);

    Game::GameResult unknown;
    unknown.type = static_cast<Game::GameResultType>(7);
    EXPECT_THROW((void)Game::ToAnalyticsParameter(unknown), std::out_of_range);
}

} // namespace
