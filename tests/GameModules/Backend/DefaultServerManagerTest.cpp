/*
 * Drives the server task manager through its queue without reaching a server: most tasks are of
 * two kinds that a test finishes by hand, and the base address leads to a port where nobody
 * listens. A test appends tasks, lets simulated time pass so that the manager looks at its queue,
 * finishes the active task and lets time pass again before it reads the history or the next active
 * task. The manager takes the player's identity from the shared profile, so what the profile holds
 * when the manager is created and when a task is appended decides whether a login is queued.
 */
#include "GameModules/Backend/DefaultServerManager.h"

#include "GameModules/Backend/LogInTask.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Frame/GameEvents.h"
#include "tests/GameModules/Backend/BackendTestFixture.h"
#include "tests/GameModules/Backend/ManualTask.h"

#include <gtest/gtest.h>

namespace
{

using namespace Game;
using Testing::TaskA;
using Testing::TaskB;
using Policy = ServerTaskDuplicatePolicy;

// Offers two ways to start: StartManager queues a login when credentials are stored, and
// StartQuietManager leaves it out for tests that count tasks or compare positions in the queue.
class DefaultServerManagerTest : public Testing::BackendTest
{
protected:
    DefaultServerManagerTest()
    {
        UseBackend("http://127.0.0.1:1/"); // nobody listens: no task here may reach a server
        Profile().serverSecret = "s";
    }
    // A registered player's manager without the start-up login in its queue.
    DefaultServerManager& StartQuietManager()
    {
        // The manager queues its login on creation if a uuid is stored, so the uuid is empty while
        // it is built and set right afterwards. If it stayed empty, appended tasks would be failed
        // with 403 or draw a login ahead of them.
        Profile().serverUuid.clear();
        DefaultServerManager& manager = StartManager();
        Profile().serverUuid = "registered";
        return manager;
    }
    // Long enough for the manager to look at its queue once more.
    void NextCheck() { RunSeconds(DefaultServerManager::QUEUE_CHECK_SECONDS + 0.05); }
};

TEST_F(DefaultServerManagerTest, RunsOneTaskAtATimeInQueueOrder)
{
    DefaultServerManager& manager = StartQuietManager();
    auto first = std::make_shared<TaskA>(Policy::AlwaysDuplicate);
    auto second = std::make_shared<TaskB>(Policy::AlwaysDuplicate);
    auto front = std::make_shared<TaskB>(Policy::AlwaysDuplicate, "front");
    manager.AppendNewTask(first);
    manager.AppendNewTask(second);
    // Prepending passes the two tasks already waiting, so the order of work becomes front, first,
    // second.
    manager.PrependNewTask(front);
    EXPECT_EQ(manager.TasksLeftToDoCount(), 3);
    NextCheck();
    EXPECT_EQ(manager.ActiveTask(), front);
    EXPECT_EQ(front->Runs(), 1);
    NextCheck();
    EXPECT_EQ(first->Runs(), 0); // waits while the front task runs
    // Finishing only completes the result. The manager notices at its next check, and that one
    // check both retires the finished task and starts the next.
    front->Finish(true);
    NextCheck();
    EXPECT_EQ(manager.ActiveTask(), first);
    // A failed task makes way like a successful one and goes into the same history, which is why
    // three completed tasks are expected below.
    first->Finish(false, 500);
    NextCheck();
    second->Finish(true);
    NextCheck();
    EXPECT_FALSE(manager.IsDoingTasks());
    ASSERT_EQ(manager.CompletedTasks().size(), 3u);
    EXPECT_EQ(manager.CompletedTasks()[0], second); // newest first
    EXPECT_EQ(manager.CompletedTasks()[2], front);
    EXPECT_TRUE(m_log.Contains("Has finished a server task 'manual' with a failure."));
}

TEST_F(DefaultServerManagerTest, DuplicatePoliciesHandOutTheExistingResultOrScheduleAnew)
{
    struct Case
    {
        Policy policy;
        const char* secondHash;
        bool shared; // the second task gets the first's result
    };
    // Under DuplicateIfHashDiffers, "same" after "same" shares the first result, while "other" is
    // scheduled anew. DontDuplicate goes by the kind alone, so even "other" is handed the first
    // result.
    const Case cases[] = {
        {Policy::AlwaysDuplicate, "same", false},
        {Policy::DuplicateIfHashDiffers, "same", true},
        {Policy::DuplicateIfHashDiffers, "other", false},
        {Policy::DontDuplicate, "other", true},
    };
    // Each case runs once with the first task still waiting and once with it already active, as a
    // duplicate has to be found in both places.
    for (const Case& c : cases)
        for (const bool firstRunning : {false, true})
        {
            // Drops the manager of the previous round, so that its tasks cannot be taken for
            // duplicates in this one.
            Services::Set<IServerManager>(nullptr);
            DefaultServerManager& manager = StartQuietManager();
            auto first = std::make_shared<TaskA>(c.policy, "same");
            const auto firstResult = manager.AppendNewTask(first);
            if (firstRunning)
                NextCheck();
            auto second = std::make_shared<TaskA>(c.policy, c.secondHash);
            const auto secondResult = manager.AppendNewTask(second);
            EXPECT_EQ(secondResult == firstResult, c.shared) << static_cast<int>(c.policy) << c.secondHash;
            // A shared result means that the second task was not queued, which leaves 1 to do.
            // Otherwise the count is 2 in both rounds, as the active task is counted along with
            // the waiting ones.
            EXPECT_EQ(manager.TasksLeftToDoCount(), c.shared ? 1 : 2) << static_cast<int>(c.policy);
            // Another kind is never a duplicate.
            EXPECT_NE(manager.AppendNewTask(std::make_shared<TaskB>(c.policy, "same")), firstResult);
        }
}

TEST_F(DefaultServerManagerTest, ReplacingMergesWaitingTasksButNotTheRunningOne)
{
    DefaultServerManager& manager = StartQuietManager();
    auto waiting = std::make_shared<TaskA>(Policy::ReplaceAnyPreviousTasks, "old");
    auto other = std::make_shared<TaskB>(Policy::AlwaysDuplicate);
    manager.AppendNewTask(other);
    const auto oldResult = manager.AppendNewTask(waiting);
    auto replacing = std::make_shared<TaskA>(Policy::ReplaceAnyPreviousTasks, "new");
    // The waiting task leaves the queue and its result object passes to the new one. Of three
    // appended tasks two remain, the unrelated one and the replacement.
    const auto newResult = manager.AppendNewTask(replacing);
    EXPECT_EQ(newResult, oldResult); // both holders see the new task's outcome
    ASSERT_EQ(manager.QueuedTasks().size(), 2u);
    EXPECT_EQ(manager.QueuedTasks()[1], replacing);
    EXPECT_TRUE(m_log.Contains("Replacing previous task 'old' with a new task 'new'..."));

    // The unrelated task is finished before the manager has looked at its queue even once, so two
    // checks are allowed for it to pass through and for the replacement to become active.
    other->Finish(true);
    NextCheck();
    NextCheck();
    ASSERT_EQ(manager.ActiveTask(), replacing);
    EXPECT_EQ(waiting->Runs(), 0);
    // While it runs, another of its kind is handed the running result and nothing is queued.
    auto late = std::make_shared<TaskA>(Policy::ReplaceAnyPreviousTasks, "late");
    EXPECT_EQ(manager.AppendNewTask(late), oldResult);
    EXPECT_TRUE(manager.QueuedTasks().empty());
    // The replacement finishes the result it took over, so whoever held the old task's result
    // receives the new task's data, here its hash "new".
    replacing->Finish(true);
    EXPECT_TRUE(oldResult->FinishedWithSuccess());
    EXPECT_EQ(*oldResult->GetData<std::string>(), "new");
}

TEST_F(DefaultServerManagerTest, SuccessfulCachingTasksAreReusedUntilInvalidated)
{
    DefaultServerManager& manager = StartQuietManager();
    // The last argument switches caching on. AlwaysDuplicate by itself would schedule every one of
    // these tasks, so a shared result in this test can come only from the cache.
    auto failing = std::make_shared<TaskA>(Policy::AlwaysDuplicate, "a", true);
    manager.AppendNewTask(failing);
    NextCheck();
    failing->Finish(false, 500);
    NextCheck();
    auto fetch = std::make_shared<TaskA>(Policy::AlwaysDuplicate, "a", true);
    const auto result = manager.AppendNewTask(fetch);
    EXPECT_NE(result, failing->TaskResult()); // failures are not cached
    NextCheck();
    fetch->Finish(true);
    NextCheck();

    auto again = std::make_shared<TaskA>(Policy::AlwaysDuplicate, "a", true);
    EXPECT_EQ(manager.AppendNewTask(again), result);
    // A cache hit queues nothing: the caller gets a result that has already finished, and the task
    // it passed in is not run.
    EXPECT_FALSE(manager.IsDoingTasks());
    manager.InvalidateTaskCache<TaskB>(); // another kind's cache: no change
    EXPECT_EQ(manager.AppendNewTask(std::make_shared<TaskA>(Policy::AlwaysDuplicate, "a", true)), result);
    manager.InvalidateTaskCache<TaskA>();
    auto fresh = std::make_shared<TaskA>(Policy::AlwaysDuplicate, "a", true);
    // With the cache of its kind gone, the task keeps its own result and has to run again.
    EXPECT_EQ(manager.AppendNewTask(fresh), fresh->TaskResult());
    NextCheck();
    EXPECT_EQ(fresh->Runs(), 1);
}

TEST_F(DefaultServerManagerTest, AnUnregisteredPlayerIsRegisteredFirstOrItsTasksFail)
{
    // The fixture has stored a secret. Without it and without a uuid, the profile is that of a
    // player who has never logged in.
    Profile().serverSecret.clear();
    DefaultServerManager& manager = StartManager();
    EXPECT_TRUE(manager.QueuedTasks().empty()); // no stored uuid: no start-up login

    // Neither uuid nor name: the task fails with 403 without running.
    auto report = std::make_shared<ReportWeeklyLeaderboardScoreTask>(true);
    const auto failed = manager.AppendNewTask(report);
    // The append accepts the task and the refusal comes with the next check, so a caller still
    // gets an unfinished result it can subscribe to.
    EXPECT_EQ(manager.QueuedTasks().size(), 1u);
    NextCheck();
    EXPECT_TRUE(failed->Finished());
    EXPECT_FALSE(failed->FinishedWithSuccess());
    EXPECT_EQ(failed->StatusCode(), 403);
    EXPECT_FALSE(report->AlreadyStarted());

    // A name but no uuid: a login goes first, once.
    Profile().name = "Ann";
    // The first append puts a login ahead of its task. The second finds that login still waiting
    // and adds none, so two appended tasks make three entries.
    manager.AppendNewTask(std::make_shared<TaskA>(Policy::AlwaysDuplicate));
    manager.AppendNewTask(std::make_shared<TaskB>(Policy::AlwaysDuplicate));
    ASSERT_EQ(manager.QueuedTasks().size(), 3u);
    EXPECT_EQ(manager.QueuedTasks()[0]->Type(), Engine::TypeKeyOf<LogInTask>());
    EXPECT_NE(manager.QueuedTasks()[1]->Type(), Engine::TypeKeyOf<LogInTask>());
    EXPECT_TRUE(m_log.Contains("Player is not yet registered on the server. Forcing registration..."));
}

TEST_F(DefaultServerManagerTest, TheHistoryKeepsTheTwelveNewest)
{
    DefaultServerManager& manager = StartQuietManager();
    std::vector<std::shared_ptr<TaskA>> tasks;
    for (int i = 0; i < 13; ++i)
    {
        tasks.push_back(std::make_shared<TaskA>(Policy::AlwaysDuplicate, std::to_string(i)));
        manager.AppendNewTask(tasks.back());
    }
    // The check at the top of each round retires the task finished in the round before and starts
    // the next one, so a task is active when it is finished. The last one needs the extra check
    // after the loop.
    for (auto& task : tasks)
    {
        NextCheck();
        task->Finish(true);
    }
    NextCheck();
    ASSERT_EQ(manager.CompletedTasks().size(), DefaultServerManager::CompletedTasksQueueSize);
    // Thirteen tasks pass through twelve places, so task 0 drops out: position 0 holds task 12 and
    // position 11 holds task 1.
    for (size_t i = 0; i < DefaultServerManager::CompletedTasksQueueSize; ++i)
        EXPECT_EQ(manager.CompletedTasks()[i], tasks[12 - i]);
}

TEST_F(DefaultServerManagerTest, AProtocolMismatchFailsLaterTasksUntilTheNextSession)
{
    DefaultServerManager& manager = StartQuietManager();
    auto outdated = std::make_shared<TaskA>(Policy::AlwaysDuplicate);
    manager.AppendNewTask(outdated);
    NextCheck();
    // The result reads status 505 as a protocol mismatch. From then on the manager fails the tasks
    // that follow with the same status and does not run them.
    outdated->Finish(false, 505);
    EXPECT_TRUE(outdated->TaskResult()->ProtocolMismatch());
    auto next = std::make_shared<TaskB>(Policy::AlwaysDuplicate);
    manager.AppendNewTask(next);
    NextCheck();
    NextCheck();
    EXPECT_TRUE(next->TaskResult()->Finished());
    EXPECT_EQ(next->TaskResult()->StatusCode(), 505);
    EXPECT_EQ(next->Runs(), 0);

    // The event of a new session lifts the block. Without it the next task would end with 505 as
    // well, and its run count would stay 0.
    Services::Get<IEventBus>()->Post(OnNewSessionStarted{});
    auto afterPause = std::make_shared<TaskB>(Policy::AlwaysDuplicate);
    manager.AppendNewTask(afterPause);
    NextCheck();
    NextCheck();
    EXPECT_EQ(afterPause->Runs(), 1);
}

TEST_F(DefaultServerManagerTest, StoredCredentialsLogInAtStartAndAgainInANewSession)
{
    // Here the uuid is stored before the manager is built, which is what makes it queue the login.
    Profile().serverUuid = "registered";
    DefaultServerManager& manager = StartManager();
    ASSERT_EQ(manager.QueuedTasks().size(), 1u);
    EXPECT_EQ(manager.QueuedTasks()[0]->Type(), Engine::TypeKeyOf<LogInTask>());
    // A new session before the first login has ended schedules no second one.
    Services::Get<IEventBus>()->Post(OnNewSessionStarted{});
    EXPECT_EQ(manager.TasksLeftToDoCount(), 1);
    // The login may still be waiting or already be active, so its result is taken from whichever
    // place holds it.
    const auto login =
        manager.ActiveTask() ? manager.ActiveTask()->TaskResult() : manager.QueuedTasks()[0]->TaskResult();
    ASSERT_TRUE(RunUntilFinished(login)); // nobody listens: it fails
    EXPECT_FALSE(login->FinishedWithSuccess());
    // The finished login has to be retired by a check first, since a new session schedules a login
    // only when none is pending.
    NextCheck();
    EXPECT_FALSE(manager.IsDoingTasks());
    Services::Get<IEventBus>()->Post(OnNewSessionStarted{});
    ASSERT_EQ(manager.TasksLeftToDoCount(), 1);
    EXPECT_EQ(manager.QueuedTasks()[0]->Type(), Engine::TypeKeyOf<LogInTask>());
}

TEST_F(DefaultServerManagerTest, ResultsTellTheirOutcomeOnceOnTheirOwnBus)
{
    DefaultServerManager& manager = StartQuietManager();
    // A null task is refused with an exception at either end of the queue, before it could be
    // stored there.
    EXPECT_THROW(manager.AppendNewTask(nullptr), std::invalid_argument);
    EXPECT_THROW(manager.PrependNewTask(nullptr), std::invalid_argument);

    auto task = std::make_shared<TaskA>(Policy::AlwaysDuplicate, "told");
    const auto result = manager.AppendNewTask(task);
    // Collects every notification, so that one entry shows both the outcome and that the event
    // came once.
    std::vector<bool> told;
    const SubscriptionPtr subscription = result->EventBus().Subscribe<OnServerTaskFinished>(
        [&](const OnServerTaskFinished& e)
        {
            told.push_back(e.success);
            EXPECT_EQ(e.result, result);
        });
    // Until a result finishes, its completion time equals its creation time, which makes the
    // duration of an unfinished result zero.
    EXPECT_EQ(result->CompletionTime(), result->CreationTime());
    task->Finish(true);
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(result->HasReceived<std::string>());
    // The task delivered its hash as a string. Asking for another type gives null and a log line,
    // so callers have to check the pointer.
    EXPECT_FALSE(result->HasReceived<int>());
    EXPECT_EQ(result->GetData<int>(), nullptr);
    EXPECT_TRUE(m_log.Contains("Trying to get invalid object!"));
    EXPECT_GE(result->CompletionTime(), result->CreationTime());
    EXPECT_EQ(result->Duration(), result->CompletionTime() - result->CreationTime());
}

} // namespace
