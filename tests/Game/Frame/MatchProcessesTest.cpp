/*
 * Checks that matches play in child processes and that no process outlives the object that started
 * them. The play callback runs in a child, so what it learns can come back only through its
 * WorkerResult or a pipe. PlayAll drives the loop of starting, waiting, refilling and reaping that
 * the first two tests share, while the last test writes the loop out to stop at the first error.
 * Each test ends by asking the kernel whether a child is left, which has to happen after the
 * MatchProcesses object is destroyed.
 */
#include "Game/Frame/MatchProcesses.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <set>
#include <string>
#include <vector>

namespace
{

using Game::MatchProcesses;
using Game::WorkerResult;

// No child of this process is left, not even a zombie.
bool NoChildLeft()
{
    // With WNOHANG, waitpid answers 0 while children run and a pid when it collects a zombie; only
    // -1 with ECHILD means there is no child at all.
    return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

// Plays every match the way the balance run does; answers what ended, in the order it ended.
std::vector<MatchProcesses::Ended> PlayAll(MatchProcesses& processes, int count, int jobs)
{
    std::vector<MatchProcesses::Ended> all;
    std::vector<MatchProcesses::Ended> ended;
    processes.Fill();
    while (static_cast<int>(all.size()) < count)
    {
        EXPECT_LE(processes.Playing(), static_cast<size_t>(jobs));
        // The same vector goes in on each round and is appended whole below, so the counts hold
        // only if a call leaves just the newly ended matches in it.
        processes.WaitForEnded(ended);
        // Refilling comes before reaping, so a new match can start while the ended one's process
        // is still a zombie.
        processes.Fill();
        processes.ReapEnded();
        all.insert(all.end(), ended.begin(), ended.end());
    }
    return all;
}

// Runs in the child and uses two result fields as carriers: gameSeconds brings back the index and
// launchedByPlayer the pid, so the parent can tell which match ran in which process.
WorkerResult Played(int index)
{
    WorkerResult result;
    result.ok = 1;
    result.gameSeconds = index;
    result.launchedByPlayer = static_cast<int32_t>(::getpid());
    return result;
}

TEST(MatchProcessesTest, EveryMatchIsPlayedOnceInAProcessOfItsOwnWhateverTheJobs)
{
    constexpr int COUNT = 6;
    // One job is strictly serial, 3 is fewer than the matches, and 8 is more jobs than there are
    // matches to start.
    for (int jobs : {1, 3, COUNT + 2})
    {
        SCOPED_TRACE(jobs);
        // Declared outside the block so that the results survive while the MatchProcesses object
        // is destroyed before the check for leftover children.
        std::vector<MatchProcesses::Ended> ended;
        {
            MatchProcesses processes(
                COUNT, jobs, [](int) {}, Played);
            ended = PlayAll(processes, COUNT, jobs);
        }
        std::set<int> indexes;
        std::set<int32_t> pids;
        for (const MatchProcesses::Ended& match : ended)
        {
            EXPECT_EQ(match.result.ok, 1);
            EXPECT_EQ(match.result.gameSeconds, match.index);
            indexes.insert(match.index);
            pids.insert(match.result.launchedByPlayer);
        }
        // Six results with six distinct indexes mean that no match was lost and none was played
        // twice.
        EXPECT_EQ(ended.size(), static_cast<size_t>(COUNT));
        EXPECT_EQ(indexes, (std::set<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(pids.size(), static_cast<size_t>(COUNT));
        // The parent's own pid among them would mean a match was played in the test process
        // itself.
        EXPECT_EQ(pids.count(static_cast<int32_t>(::getpid())), 0u);
        EXPECT_TRUE(NoChildLeft());
    }
}

// With one job, each match is prepared and played only after the one before it has ended.
TEST(MatchProcessesTest, OneJobPlaysOneMatchAtATime)
{
    // A pipe keeps one common order of writes across processes; a captured string would change
    // only in the child's own memory.
    int record[2];
    ASSERT_EQ(::pipe(record), 0);
    auto note = [&](char what, int index)
    {
        // One digit holds the index, so this works for matches 0 to 9. Both bytes go in one write,
        // which a pipe keeps together at this size.
        const char entry[2] = {what, static_cast<char>('0' + index)};
        [[maybe_unused]] const ssize_t n = ::write(record[1], entry, sizeof(entry));
    };
    auto play = [&](int index)
    {
        note('b', index);
        note('e', index);
        return Played(index);
    };
    {
        MatchProcesses processes(
            3, 1, [&](int index) { note('p', index); }, play);
        PlayAll(processes, 3, 1);
    }
    ::close(record[1]);
    std::string order;
    char buffer[64];
    // Read returns 0 only once no write end is open, hence the parent's close before the loop and
    // the children having ended in the block above.
    for (ssize_t n; (n = ::read(record[0], buffer, sizeof(buffer))) > 0;)
        order.append(buffer, static_cast<size_t>(n));
    ::close(record[0]);
    // Preparing ahead would put p1 before e0, and two matches at once would mix their b and e
    // entries.
    EXPECT_EQ(order, "p0b0e0p1b1e1p2b2e2");
    EXPECT_TRUE(NoChildLeft());
}

// A match that fails or dies ends the run with its reason; stopping then leaves no process,
// neither the ones still playing nor the ended ones not yet reaped.
TEST(MatchProcessesTest, AFailedMatchIsReportedAndStoppingLeavesNoProcess)
{
    struct Case
    {
        const char* name;
        void (*fail)();
        const char* error;
    };
    // Messages count matches from 1, so index 1 is reported as match 2. A null fail selects the
    // path where the match returns normally with an error in its result.
    const Case cases[] = {
        {"exits", [] { ::_exit(7); }, "match 2 exited with status 7"},
        {"is killed", [] { ::raise(SIGKILL); }, "match 2 died of signal 9"},
        {"reports a failure", nullptr, "no lobby"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto play = [&](int index)
        {
            if (index != 1)
                return Played(index);
            if (c.fail)
                c.fail();
            WorkerResult failed;
            failed.SetError("no lobby");
            return failed;
        };
        std::string error;
        {
            // Six matches with two jobs leave others playing or waiting when match 2 fails.
            MatchProcesses processes(
                6, 2, [](int) {}, play);
            std::vector<MatchProcesses::Ended> ended;
            processes.Fill();
            while (error.empty())
            {
                processes.WaitForEnded(ended);
                for (const MatchProcesses::Ended& match : ended)
                    if (!match.result.ok)
                        error = match.result.error;
                // This also runs in the round that found the error, so a fresh match may have just
                // started when the block ends and the destructor has to stop it.
                processes.Fill();
                processes.ReapEnded();
            }
        }
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(NoChildLeft());
    }
}

} // namespace
