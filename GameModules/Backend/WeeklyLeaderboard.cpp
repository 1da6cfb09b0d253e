/*
 * Counts a finished game in the stored statistics, queues its report and drops the cached
 * leaderboard. Counting must come first, because the report reads the stored totals when it runs.
 * AppendReport and ReportAfter call each other until the manager accepts this game's own report.
 */
#include "GameModules/Backend/WeeklyLeaderboard.h"

#include "Engine/Async/TaskScheduler.h"
#include "GameModules/Backend/BackendLog.h"
#include "GameModules/Backend/IServerManager.h"
#include "GameModules/Backend/ServerRequests.h"
#include "GameModules/Backend/WeeklyLeaderboardStats.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/IStorage.h"

namespace Game
{
namespace
{

std::shared_ptr<ServerTaskResult> AppendReport(bool victory);

// A report that was already on its way when this game ended carries the older totals: once it
// is done and out of the manager's hands, this game's report goes out by itself.
Engine::Task<void> ReportAfter(std::shared_ptr<ServerTaskResult> running, bool victory)
{
    const Engine::Object* owner = &ServerRequests::Runner();
    for (;;)
    {
        // Waiting comes before the first check, so the report is never appended again within the
        // call that started this routine. The manager is looked up anew after each wait, as it may
        // have gone meanwhile; the report is then given up.
        co_await Engine::NextFrame(owner);
        IServerManager* manager = Services::Get<IServerManager>();
        if (!manager)
            co_return;
        const ServerTaskPtr active = manager->ActiveTask();
        // Finished alone is not enough: while the manager still holds that task as active, a new
        // report could be handed the old result again.
        if (running->Finished() && !(active && active->TaskResult() == running))
            break;
    }
    AppendReport(victory);
}

std::shared_ptr<ServerTaskResult> AppendReport(bool victory)
{
    IServerManager* manager = Services::Get<IServerManager>();
    if (!manager)
        return nullptr;
    const auto report = std::make_shared<ReportWeeklyLeaderboardScoreTask>(victory);
    std::shared_ptr<ServerTaskResult> result = manager->AppendNewTask(report);
    // A different result means the manager did not take this task but handed out that of an
    // earlier one, so this game needs a follow-up.
    if (result != report->TaskResult())
    {
        BackendLog::Info("A report is already being sent; this game's report follows it.");
        ServerRequests::StartCustomRoutine(ReportAfter(result, victory));
    }
    return result;
}

} // namespace

void WeeklyLeaderboard::CountGame(bool victory)
{
    IStorage* storage = Services::Get<IStorage>();
    if (!storage)
        return;
    const auto stats = storage->GetRef<WeeklyLeaderboardStats>();
    if (victory)
    {
        // A win after two losses turns streaks 0/2 into 1/0; one of the two raw streaks is always
        // reset.
        ++stats->won;
        ++stats->winStreakRaw;
        stats->lossStreakRaw = 0;
    }
    else
    {
        ++stats->lost;
        ++stats->lossStreakRaw;
        stats->winStreakRaw = 0;
    }
}

std::shared_ptr<ServerTaskResult> WeeklyLeaderboard::RecordFinishedGame(bool victory)
{
    CountGame(victory);
    std::shared_ptr<ServerTaskResult> result = AppendReport(victory);
    if (IServerManager* manager = Services::Get<IServerManager>())
        manager->InvalidateTaskCache<FetchWeeklyLeaderboardTask>();
    return result;
}

} // namespace Game
