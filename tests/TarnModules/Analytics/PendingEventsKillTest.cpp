/*
 * Kills a writer process at random moments and checks that the log of pending events agrees with
 * what the writer had reported. The writer sends numbers through a pipe, n for event n queued and
 * -n for event n sent, and the test keeps them in `waiting` and `sent` over all rounds. After each
 * kill the log is opened as a new run would open it, compared with both sets, and rebuilt for the
 * next writer.
 */
#include "TarnModules/Analytics/TrackEventCacheData.h"
#include "tests/Support/KillWriter.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace
{

Testing::KillWriter StartWriter(const std::filesystem::path& log, int first)
{
    return Testing::StartKillWriter(NAVAL_ANALYTICS_KILL_HELPER, log.string(), {std::to_string(first)});
}

// Whatever moment the writer dies, every event it reported as queued and not as sent is
// there, in order, once; no event reported as sent comes back. Only the event being written
// or sent at the moment of death may be either way.
TEST(PendingEventsKillTest, AKilledWriterLosesNoQueuedEventAndRepeatsNoSentOne)
{
    const std::filesystem::path folder = Testing::TestDataRoot() / "pending-kill";
    std::filesystem::remove_all(folder);
    const std::filesystem::path log = folder / "pending-events.jsonl";
    std::mt19937 random(20261223u);
    std::uniform_int_distribution<int> killDelayMicros(0, 20000);
    std::set<int> waiting; // reported queued, not reported sent
    std::set<int> sent;
    int next = 1;
    for (int round = 0; round < 15; ++round)
    {
        Testing::KillWriter writer = StartWriter(log, next);
        ASSERT_GT(writer.pid, 0);
        int report = 0;
        // Waits for a first report, so that the kill hits a writer already at work and not one
        // still starting.
        ASSERT_TRUE(Testing::ReadKillReport(writer.pipe, report)) << "writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(killDelayMicros(random)));
        ::kill(writer.pid, SIGKILL);
        int status = 0;
        ::waitpid(writer.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself";
        int highest = next;
        // The first report is already read, so it is handled before the next read. Reports left in
        // the pipe outlive the writer, and reading goes on until none is left.
        do
        {
            if (report > 0)
            {
                waiting.insert(report);
                highest = std::max(highest, report);
            }
            else
            {
                waiting.erase(-report);
                sent.insert(-report);
            }
        } while (Testing::ReadKillReport(writer.pipe, report));
        ::close(writer.pipe);

        TarnModules::Analytics::TrackEventCacheDataQueue queue;
        queue.Open(log);
        std::vector<int> found;
        while (!queue.Empty())
        {
            // Names have the form "E12"; the + 1 skips the letter and leaves 12.
            found.push_back(std::atoi(queue.Peek().eventName.c_str() + 1));
            queue.Dequeue(); // read only: the log is rebuilt from `found` below
        }
        // Strictly rising numbers prove the order and rule out duplicates in one check.
        for (size_t i = 1; i < found.size(); ++i)
            ASSERT_LT(found[i - 1], found[i]) << "order kept, no event twice; round " << round;
        const std::set<int> present(found.begin(), found.end());
        for (const int n : sent)
            EXPECT_FALSE(present.count(n)) << "sent event E" << n << " came back; round " << round;
        // The set is sorted, so its first element is the oldest event, the one the writer may have
        // been sending. With 4, 5 and 6 waiting, 4 may be gone but 5 and 6 must be there.
        for (const int n : waiting)
            if (n != *waiting.begin())
            {
                EXPECT_TRUE(present.count(n)) << "queued event E" << n << " was lost; round " << round;
            }
        // The event after the highest reported one may have been written just before death, with
        // no time left to report it.
        for (const int n : present)
            EXPECT_TRUE(waiting.count(n) || n == highest + 1)
                << "E" << n << " was never queued; round " << round;
        if (HasFailure())
            return;

        // The next writer continues from what survived.
        waiting = present;
        {
            TarnModules::Analytics::TrackEventCacheDataQueue rebuilt;
            std::filesystem::remove(log);
            rebuilt.Open(log);
            for (const int n : found)
                rebuilt.Enqueue("E" + std::to_string(n), {}, {},
                                TarnModules::Analytics::ETrackingEndpoint::AMPLITUDE);
        }
        // Skips an event that was written but not reported: with 12 reported and 13 found, the
        // next is 14. A reused number could be taken for an event in `sent`.
        next = std::max(highest, found.empty() ? 0 : found.back()) + 1;
    }
    // Each round raises `next` by at least one, so 15 full rounds starting from 1 end at 16 or
    // more.
    EXPECT_GT(next, 15);
}

} // namespace
