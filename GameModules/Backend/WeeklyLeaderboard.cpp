#include "GameModules/Backend/WeeklyLeaderboard.h"

#include "GameModules/Backend/IServerManager.h"
#include "GameModules/Backend/WeeklyLeaderboardStats.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/IStorage.h"

namespace Game
{

void WeeklyLeaderboard::CountGame(bool victory)
{
    IStorage* storage = Services::Get<IStorage>();
    if (!storage)
        return;
    const auto stats = storage->GetRef<WeeklyLeaderboardStats>();
    if (victory)
    {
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

void WeeklyLeaderboard::RecordFinishedGame(bool victory)
{
    CountGame(victory);
    IServerManager* manager = Services::Get<IServerManager>();
    if (!manager)
        return;
    manager->AppendNewTask(std::make_shared<ReportWeeklyLeaderboardScoreTask>(victory));
    manager->InvalidateTaskCache<FetchWeeklyLeaderboardTask>();
}

} // namespace Game
