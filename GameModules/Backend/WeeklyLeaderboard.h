#pragma once
// Recording a finished game: counted in the stored statistics, reported to the backend, and
// the cached board forgotten so that the next fetch asks again.

namespace Game
{

class WeeklyLeaderboard
{
public:
    // Counts the game (not committed: the storage's next commit writes it), appends a report
    // carrying the totals as they are when it runs, and invalidates the cached fetch.
    static void RecordFinishedGame(bool victory);
    // Only the counting part, for a game that is not reported. Keeps the raw streaks.
    static void CountGame(bool victory);
};

} // namespace Game
