/*
 * Computes the win rate and converts the statistics to and from JSON. Derived values are written
 * but recomputed after reading, so they cannot drift from the counts.
 */
#include "GameModules/Backend/WeeklyLeaderboardStats.h"

namespace Game
{

float WeeklyLeaderboardStats::winRate() const noexcept
{
    const int games = won + lost;
    // Three wins and one loss give 0.75; without the casts, integer division would give 0.
    return games <= 0 ? 0.0f : static_cast<float>(won) / static_cast<float>(games);
}

void to_json(nlohmann::json& json, const WeeklyLeaderboardStats& stats)
{
    json = {{"won", stats.won},
            {"lost", stats.lost},
            {"lastGameProbablyLost", stats.lastGameProbablyLost},
            {"winStreakRaw", stats.winStreakRaw},
            {"lossStreakRaw", stats.lossStreakRaw},
            {"winRate", stats.winRate()},
            {"winStreak", stats.winStreak()},
            {"lossStreak", stats.lossStreak()}};
}

void from_json(const nlohmann::json& json, WeeklyLeaderboardStats& stats)
{
    // A key missing from the stored data takes its default, so a field added later does not break
    // reading older data.
    const WeeklyLeaderboardStats defaults;
    stats.won = json.value("won", defaults.won);
    stats.lost = json.value("lost", defaults.lost);
    stats.lastGameProbablyLost = json.value("lastGameProbablyLost", defaults.lastGameProbablyLost);
    stats.winStreakRaw = json.value("winStreakRaw", defaults.winStreakRaw);
    stats.lossStreakRaw = json.value("lossStreakRaw", defaults.lossStreakRaw);
}

} // namespace Game
