// A writer process is killed at random moments while it commits; every reopen must find the
// last reported commit or the one after it, whole and with a matching digest.

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "GameModules/Storage/FilePersistentStorage.h"
#include "GameModules/Storage/TypedJsonStorage.h"
#include "tests/GameModules/Storage/StorageTestFixture.h"
#include "tests/Support/KillWriter.h"
#include "tests/Support/StorageKillRecords.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace
{

using Testing::KillFileCounter;
using Testing::KillSecuredCounter;

// The child gets the fixture's own data folder, so the test later reopens the very files the
// killed process was writing.
Testing::KillWriter StartWriter(const std::filesystem::path& folder)
{
    return Testing::StartKillWriter(NAVAL_STORAGE_KILL_HELPER, folder.string());
}

class StorageKillTest : public Testing::StorageTest
{
};

TEST_F(StorageKillTest, KilledWriterLeavesTheLastOrTheNextCommit)
{
    constexpr int kRounds = 20;
    // The fixed seed repeats the same delays on each run, though the point where a kill lands
    // still depends on scheduling.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> killDelayMicros(0, 15000);
    // Kept across rounds, because the storage folder is too: each round goes on from what the
    // previous kill left behind.
    int lastReported = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        Testing::KillWriter writer = StartWriter(m_folder.Path());
        ASSERT_GT(writer.pid, 0);
        int counter = 0;
        // The first report proves the writer is inside its commit loop; then kill it anywhere.
        ASSERT_TRUE(Testing::ReadKillReport(writer.pipe, counter)) << "writer did not start";
        lastReported = std::max(lastReported, counter);
        std::this_thread::sleep_for(std::chrono::microseconds(killDelayMicros(random)));
        ::kill(writer.pid, SIGKILL);
        int status = 0;
        ::waitpid(writer.pid, &status, 0);
        // A writer that ended by itself was not interrupted, so its round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself";
        // Reports sent before the kill may still wait in the pipe. If the first report was 5 and 6
        // and 7 were left unread, a stored 8 would break the upper bound of 5 + 1, though 7 + 1
        // allows it.
        while (Testing::ReadKillReport(writer.pipe, counter))
            lastReported = std::max(lastReported, counter);
        ::close(writer.pipe);

        // The child changed the file behind this process's back, so preferences held from the
        // previous round must be dropped.
        ReopenPrefs();
        Game::DefaultJsonStorage storage;
        const auto secured = storage.GetRef<KillSecuredCounter>();
        EXPECT_EQ(secured->breaches, 0) << "round " << round;
        EXPECT_GE(secured->counter, lastReported) << "round " << round;
        // The kill may fall after a commit but before its report, which leaves the stored counter
        // one ahead.
        EXPECT_LE(secured->counter, lastReported + 1) << "round " << round;
        EXPECT_EQ(secured->payload, Testing::KillPayload(secured->counter)) << "round " << round;

        Game::TypedJsonStorage<KillFileCounter> files(std::make_shared<Game::FilePersistentStorage>("ships"),
                                                      {});
        const auto file = files.GetRef("0");
        EXPECT_GE(file->counter, lastReported) << "round " << round;
        // The file may lag behind the secured record but not lead it, which fits a writer that
        // commits the secured record first.
        EXPECT_LE(file->counter, secured->counter) << "round " << round;
        EXPECT_EQ(file->payload, Testing::KillPayload(file->counter)) << "round " << round;
        // EXPECT does not stop the test, and later rounds would only build on the broken state.
        if (HasFailure())
            return;
    }
    EXPECT_GE(lastReported, kRounds);
}

} // namespace
