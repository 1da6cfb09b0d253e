#pragma once
// How a report moves one board's counts: new games are what the reported totals hold beyond
// the stored ones, never fewer than none; streaks follow the new games.

#include "tools/navalbackend/BackendStore.h"

#include <algorithm>
#include <cstdint>

namespace NavalBackend
{

struct Standing
{
    int64_t won = 0;
    int64_t lost = 0;
    int64_t winStreak = 0;
    int64_t lossStreak = 0;
};

// Games in `totals` beyond `stored` (won, lost).
[[nodiscard]] inline std::pair<int64_t, int64_t> NewGames(const Standing& stored,
                                                          const ReportedTotals& totals)
{
    return {std::max<int64_t>(0, totals.won - stored.won), std::max<int64_t>(0, totals.lost - stored.lost)};
}

// Adds `won` and `lost` new games. When one report carries both kinds, only the last game's
// streak is known: it starts at one.
inline void AddGames(Standing& standing, int64_t won, int64_t lost, bool lastGameWon)
{
    standing.won += won;
    standing.lost += lost;
    if (won == 0 && lost == 0)
        return;
    if (lost == 0)
    {
        standing.winStreak += won;
        standing.lossStreak = 0;
    }
    else if (won == 0)
    {
        standing.lossStreak += lost;
        standing.winStreak = 0;
    }
    else
    {
        standing.winStreak = lastGameWon ? 1 : 0;
        standing.lossStreak = lastGameWon ? 0 : 1;
    }
}

} // namespace NavalBackend
