#pragma once
// The player's own games for the weekly leaderboard, stored under
// "Game.WeeklyLeaderboardStats". The device never resets it; the backend keeps the weeks.

#include "GameModules/Storage/IStorageData.h"

#include <nlohmann/json.hpp>

namespace Game
{

struct WeeklyLeaderboardStats : IStorageData, IDataNullInitialized
{
    int won = 0;
    int lost = 0;
    bool lastGameProbablyLost = false; // the last game counts as a loss in the streaks until known otherwise
    int winStreakRaw = 0;              // current run of wins, before that correction
    int lossStreakRaw = 0;             // current run of losses, before that correction

    // won / (won + lost); 0 without games.
    [[nodiscard]] float winRate() const noexcept;
    [[nodiscard]] int winStreak() const noexcept { return lastGameProbablyLost ? 0 : winStreakRaw; }
    [[nodiscard]] int lossStreak() const noexcept
    {
        return lastGameProbablyLost ? lossStreakRaw + 1 : lossStreakRaw;
    }
};

// The fields, then the derived values (which reading ignores).
void to_json(nlohmann::json& json, const WeeklyLeaderboardStats& stats);
void from_json(const nlohmann::json& json, WeeklyLeaderboardStats& stats);

} // namespace Game
