/*
 * Checks how coroutine tasks start, wait, fail and end when a test world's frames drive them. A
 * task runs inside the call that creates it up to its first wait; frames, game time, real time or
 * a completion source then resume it. Failures go to the awaiter if there is one and to the log if
 * not. The tests step the world by hand and look at flags and lists that the coroutines write
 * through references, so these must outlive the tasks.
 */
#include "Engine/Async/Task.h"

#include "Engine/Async/TaskScheduler.h"
#include "tests/Support/TestWorld.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

class TaskTest : public Testing::WorldTest
{
};

// Logs a word after each wait, so the list shows how far the task has got.
Task<int> AddAfterFrames(int a, int b, std::vector<std::string>& log)
{
    log.push_back("start");
    co_await NextFrame();
    log.push_back("frame");
    co_await WaitForSeconds(0.1f);
    log.push_back("seconds");
    co_return a + b;
}

Task<void> Outer(std::vector<std::string>& log, int& result)
{
    result = co_await AddAfterFrames(2, 3, log);
    log.push_back("outer done");
}

TEST_F(TaskTest, StartsAtOnceAndResumesOnLaterFrames)
{
    std::vector<std::string> log;
    int result = 0;
    Task<void> task = Outer(log, result);
    // No frame has run yet, so this entry was written during the call itself.
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(task.IsCompleted());
    RunFrames(1);
    EXPECT_EQ(log.back(), "frame");
    // Longer than the 0.1 s wait; the inner task's end then resumes the outer one, which stores 2
    // + 3.
    RunSeconds(0.2);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(result, 5);
    EXPECT_EQ(log.back(), "outer done");
}

TEST_F(TaskTest, WallClockDelayUsesRealTimeNotGameTime)
{
    bool done = false;
    Time::SetTimeScale(0.0f); // game time stands still
    // The flag is a parameter and not a capture: the lambda is a temporary that is gone after this
    // statement, while parameters live in the coroutine's own frame.
    auto task = [](bool& flag) -> Task<void>
    {
        co_await Delay(500);
        flag = true;
    }(done);
    // 0.4 s is short of the 500 ms delay; the 0.2 s that follow take it past.
    RunSeconds(0.4);
    EXPECT_FALSE(done);
    RunSeconds(0.2);
    EXPECT_TRUE(done);
}

Task<int> Fails()
{
    // Waits first, so the exception is thrown while a frame runs and not in the caller's face.
    co_await NextFrame();
    throw std::runtime_error("task failure");
}

TEST_F(TaskTest, UnawaitedFailureIsLoggedAndEndsOnlyThatTask)
{
    Task<int> failing = Fails();
    bool otherDone = false;
    auto other = [](bool& flag) -> Task<void>
    {
        // Two waits, so this task still has a frame to go after the other one has failed.
        co_await NextFrame();
        co_await NextFrame();
        flag = true;
    }(otherDone);
    RunFrames(3);
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_TRUE(m_log.Contains("task failure"));
    EXPECT_EQ(m_log.Count(LogLevel::Exception), 1);
    EXPECT_TRUE(otherDone);
    // The exception is kept in the task and thrown again to whoever asks for the result.
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(TaskTest, AwaitedFailureReachesTheAwaiterWithoutBeingLogged)
{
    std::string caught;
    auto task = [](std::string& out) -> Task<void>
    {
        try
        {
            co_await Fails();
        }
        catch (const std::exception& e)
        {
            out = e.what();
        }
    }(caught);
    RunFrames(2);
    EXPECT_EQ(caught, "task failure");
    EXPECT_EQ(m_log.Count(LogLevel::Exception), 0);
}

TEST_F(TaskTest, CompletionSourceResumesTheAwaiter)
{
    TaskCompletionSource<std::string> source;
    std::string got;
    auto task = [](Task<std::string> t, std::string& out) -> Task<void>
    { out = co_await t; }(source.GetTask(), got);
    EXPECT_TRUE(got.empty());
    // The awaiter runs on inside this call; no frame is needed. A second result is refused.
    source.SetResult(std::string("answer"));
    EXPECT_EQ(got, "answer");
    EXPECT_FALSE(source.SetResult(std::string("again")));
}

TEST_F(TaskTest, OwnedWaitIsDroppedWhenTheOwnerIsDestroyed)
{
    GameObject& owner = GameObject::Create("owner");
    bool resumed = false;
    auto task = [](const Object* o, bool& flag) -> Task<void>
    {
        co_await WaitForSeconds(0.1f, o);
        flag = true;
    }(&owner, resumed);
    // Destroyed before the 0.1 s are over. The wait is dropped rather than resumed, so the task
    // never completes.
    Destroy(owner);
    RunSeconds(0.3);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(task.IsCompleted());
}

TEST_F(TaskTest, SuspendedChainsAreFreedWhenTheWorldEnds)
{
    // Nothing to assert beyond ASan/LSan: a chain of suspended tasks must not leak.
    auto task = []() -> Task<void>
    {
        co_await []() -> Task<void> { co_await WaitForSeconds(1000.0f); }();
    }();
    RunFrames(1);
    EXPECT_FALSE(task.IsCompleted());
    // Only the innermost wait is with the scheduler; the outer task waits on the inner one.
    EXPECT_EQ(World().GetSystem<TaskScheduler>().WaitingCount(), 1u);
}

} // namespace
