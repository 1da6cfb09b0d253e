#pragma once
// Recording a finished game: counted in the stored statistics, reported to the backend, and
// the cached board forgotten so that the next fetch asks again.

#include <memory>

namespace Game
{

class ServerTaskResult;

class WeeklyLeaderboard
{
public:
    // Counts the game (not committed: the storage's next commit writes it), appends a report
    // carrying the totals as they are when it runs, and invalidates the cached fetch. A
    // report waiting in the queue is replaced by this one; while one is already being sent
    // (with the older totals), this game's report is sent after it instead of being dropped.
    // Answers the result the manager handed out (null without a manager).
    static std::shared_ptr<ServerTaskResult> RecordFinishedGame(bool victory);
    // Only the counting part, for a game that is not reported. Keeps the raw streaks.
    static void CountGame(bool victory);
};

} // namespace Game
