/*
 * Checks the leaderboard counts with the rates and streaks derived from them, then follows
 * finished games through the backend. RecordFinishedGame changes the stored counts and queues a
 * report with the server manager, which sends it while the fixture runs time forward; a fetch task
 * reads the resulting board back. Tests that need a backend have it running and pass its address
 * to UseBackend before they start the manager. One of them looks at the request body through an
 * in-process HTTP server, the others use a backend started on a database file in the fixture's
 * folder.
 */
#include "GameModules/Backend/WeeklyLeaderboard.h"

#include "GameModules/Backend/LogInTask.h"
#include "GameModules/Backend/WeeklyLeaderboardStats.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Storage/RecordJson.h"
#include "tests/GameModules/Backend/BackendTestFixture.h"
#include "tests/Support/NavalBackendProcess.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{

using namespace Game;
using nlohmann::json;

TEST(WeeklyLeaderboardStats, DerivedValuesFollowTheStoredCounts)
{
    struct Case
    {
        int won, lost;
        bool probablyLost;
        int winRaw, lossRaw;
        float winRate;
        int winStreak, lossStreak;
    };
    // The third row has a probably lost last game: the raw win streak 4 reads as 0 and the raw
    // loss streak 2 reads as 3, while the rate stays 3 / (3 + 1) = 0.75. In the last row a plain
    // division would give -1 / -1 = 1, so the expected 0 shows that a negative total counts as no
    // games.
    const Case cases[] = {
        {0, 0, false, 0, 0, 0.0f, 0, 0}, {3, 1, false, 2, 0, 0.75f, 2, 0}, {3, 1, true, 4, 2, 0.75f, 0, 3},
        {0, 5, false, 0, 5, 0.0f, 0, 5}, {-1, 0, false, 0, 0, 0.0f, 0, 0}, // no games counted: no rate
    };
    for (const Case& c : cases)
    {
        WeeklyLeaderboardStats stats;
        stats.won = c.won;
        stats.lost = c.lost;
        stats.lastGameProbablyLost = c.probablyLost;
        stats.winStreakRaw = c.winRaw;
        stats.lossStreakRaw = c.lossRaw;
        EXPECT_FLOAT_EQ(stats.winRate(), c.winRate) << c.won << "/" << c.lost;
        EXPECT_EQ(stats.winStreak(), c.winStreak) << c.won << "/" << c.lost;
        EXPECT_EQ(stats.lossStreak(), c.lossStreak) << c.won << "/" << c.lost;
    }
    WeeklyLeaderboardBoardRow row{"u", "n", 1, 3};
    EXPECT_FLOAT_EQ(row.winRate(), 0.25f);
}

TEST(WeeklyLeaderboardStats, StoredTextCarriesTheDerivedValuesAndReadingIgnoresThem)
{
    WeeklyLeaderboardStats stats;
    stats.won = 3;
    stats.lost = 1;
    const json written = json::parse(RecordJson::Write(stats));
    EXPECT_EQ(written.at("won"), 3);
    EXPECT_FLOAT_EQ(written.at("winRate").get<float>(), 0.75f);
    // The derived values in this text contradict the counts on purpose. The rate must come out as
    // 2 / (2 + 2) = 0.5 instead of 0.99, and the win streak as 0 instead of 40, because the text
    // holds no raw streak.
    const auto restored = RecordJson::Restore<WeeklyLeaderboardStats>(
        R"({"won":2,"lost":2,"winRate":0.99,"winStreak":40,"lossStreak":7})", "test");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->won, 2);
    EXPECT_FLOAT_EQ(restored->winRate(), 0.5f);
    EXPECT_EQ(restored->winStreak(), 0);
}

class WeeklyLeaderboardTest : public Testing::BackendTest
{
protected:
    // Looks the record up again on each call, so an expectation sees the counts that the storage
    // holds at that moment.
    WeeklyLeaderboardStats& Stats() { return *Services::Get<IStorage>()->GetRef<WeeklyLeaderboardStats>(); }
    std::string Db() const { return (m_folder.Path() / "backend.sqlite").string(); }
};

TEST_F(WeeklyLeaderboardTest, GamesRecordedWhileAReportWaitsGoOutAsOneReportWithTheLatestResult)
{
    Testing::LocalHttpServer local;
    std::mutex mutex;
    std::vector<json> reports;
    local.Server().Post("/reportWeeklyLeaderboard",
                        [&](const httplib::Request& req, httplib::Response& res)
                        {
                            // The handler runs on a thread of the HTTP server while the test
                            // thread reads the list, so both sides take the mutex.
                            std::lock_guard lock(mutex);
                            reports.push_back(json::parse(req.body).at("data"));
                            res.set_content(R"({"status":"ok"})", "application/json");
                        });
    local.Start();
    UseBackend(local.BaseUrl());
    DefaultServerManager& manager = StartManager();
    Profile().serverUuid = "u";
    Profile().serverSecret = "s";

    // No time runs between the two calls, so the first report is still waiting when the second
    // game ends. The second call joins it and answers the same result object.
    const auto first = WeeklyLeaderboard::RecordFinishedGame(true);
    const auto second = WeeklyLeaderboard::RecordFinishedGame(false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Stats().won, 1);
    EXPECT_EQ(Stats().lost, 1);
    EXPECT_EQ(Stats().lossStreakRaw, 1);
    EXPECT_EQ(Stats().winStreakRaw, 0);
    ASSERT_TRUE(RunUntilFinished(first));
    EXPECT_TRUE(first->FinishedWithSuccess());
    // An extra second gives a surplus second report time to arrive; without it the count of one
    // below would prove little.
    RunSeconds(1.0);
    std::lock_guard lock(mutex);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (json{{"won", 1}, {"lost", 1}, {"lastMatchResult", "lost"}}));
    EXPECT_FALSE(manager.IsDoingTasks());
}

TEST_F(WeeklyLeaderboardTest, AGameEndingWhileAReportIsBeingSentIsReportedAfterIt)
{
    Testing::NavalBackendProcess server({"--db", Db()});
    UseBackend(server.BaseUrl());
    Profile().name = "Ann";
    DefaultServerManager& manager = StartManager();
    const auto first = WeeklyLeaderboard::RecordFinishedGame(true); // registers first, then reports
    // Waits until the report itself is the active task. From then on it can no longer take in
    // later games, so the next two calls need a new report, which they share.
    ASSERT_TRUE(
        RunUntil([&] { return manager.ActiveTask() && manager.ActiveTask()->TaskResult() == first; }));
    WeeklyLeaderboard::RecordFinishedGame(true);
    WeeklyLeaderboard::RecordFinishedGame(false);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return first->Finished() && !manager.IsDoingTasks() &&
                   manager.CompletedTasks().size() >= 3; // login, the first report, the one after it
        }));
    RunSeconds(1.0);
    EXPECT_FALSE(manager.IsDoingTasks());
    const auto fetch = manager.AppendNewTask(std::make_shared<FetchWeeklyLeaderboardTask>());
    ASSERT_TRUE(RunUntilFinished(fetch));
    ASSERT_TRUE(fetch->HasReceived<WeeklyLeaderboardResponse>());
    const auto board = fetch->GetData<WeeklyLeaderboardResponse>();
    // The games were win, win, loss, spread over two reports. If the server added the first win
    // again with the second report, this would read 3.
    EXPECT_EQ(board->week->myData.won, 2);
    EXPECT_EQ(board->week->myData.lost, 1);
    EXPECT_EQ(board->total->myData.won, 2);
    EXPECT_EQ(board->week->myPlace, 1);
}

TEST_F(WeeklyLeaderboardTest, RecordingAGameForgetsTheCachedBoard)
{
    Testing::NavalBackendProcess server({"--db", Db()});
    UseBackend(server.BaseUrl());
    Profile().name = "Ann";
    DefaultServerManager& manager = StartManager();
    const auto fetch = manager.AppendNewTask(std::make_shared<FetchWeeklyLeaderboardTask>());
    ASSERT_TRUE(RunUntilFinished(fetch));
    ASSERT_TRUE(fetch->FinishedWithSuccess());
    // A finished, successful fetch is still answered from the cache: the same result object comes
    // back instead of a new one.
    EXPECT_EQ(manager.AppendNewTask(std::make_shared<FetchWeeklyLeaderboardTask>()), fetch);

    WeeklyLeaderboard::RecordFinishedGame(true);
    const auto fresh = manager.AppendNewTask(std::make_shared<FetchWeeklyLeaderboardTask>());
    EXPECT_NE(fresh, fetch);
    ASSERT_TRUE(RunUntilFinished(fresh));
    ASSERT_TRUE(fresh->FinishedWithSuccess());
    // The new win is on the board, so the report queued before this fetch reached the server
    // first. The old result keeps the data it received, still with 0 wins.
    EXPECT_EQ(fresh->GetData<WeeklyLeaderboardResponse>()->total->myData.won, 1);
    EXPECT_EQ(fetch->GetData<WeeklyLeaderboardResponse>()->total->myData.won, 0);
}

} // namespace
