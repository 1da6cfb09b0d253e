/*
 * Drives InitializationBehaviour through its start-up routine: authorization first, then
 * analytics, then the object destroys itself. Tests put their own functions into the shared
 * StartupSteps() before creating the object, then advance frames and watch a Ref that turns false
 * once the object is gone.
 */
#include "Game/Frame/InitializationBehaviour.h"

#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Game::InitializationBehaviour;

class InitializationBehaviourTest : public Testing::WorldTest
{
protected:
    // The steps capture test locals by reference, so they must not outlive the test.
    ~InitializationBehaviourTest() override { InitializationBehaviour::StartupSteps() = {}; }

    Engine::Ref<Engine::GameObject> Create()
    {
        Engine::GameObject& object = Engine::GameObject::Create("InitializationBehaviour");
        object.AddComponent<InitializationBehaviour>();
        return &object;
    }
};

TEST_F(InitializationBehaviourTest, WithNoStepsWaitsHalfASecondThenDestroysItself)
{
    auto object = Create();
    // 0.44 s and then 0.54 s in total bracket the half second with room for frame steps.
    RunSeconds(0.44);
    EXPECT_TRUE(object);
    RunSeconds(0.1);
    EXPECT_FALSE(object);
}

TEST_F(InitializationBehaviourTest, AnalyticsStartsOnlyAfterTrackingAuthorizationCompleted)
{
    std::vector<std::string> calls;
    auto authorization = std::make_shared<Engine::TaskCompletionSource<void>>();
    InitializationBehaviour::StartupSteps() = {
        [&, authorization]
        {
            calls.push_back("authorization");
            return authorization->GetTask();
        },
        [&]
        {
            calls.push_back("analytics");
            return Engine::Task<void>::Completed();
        },
    };
    auto object = Create();
    // Far longer than the half-second wait, to show that a pending step holds the routine back
    // without a time limit.
    RunSeconds(2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"authorization"}));
    EXPECT_TRUE(object);
    authorization->SetResult();
    // No frame has run since SetResult, so the routine must resume inside that call; the object's
    // destruction is checked a frame later.
    EXPECT_EQ(calls, (std::vector<std::string>{"authorization", "analytics"}));
    RunFrames(1);
    EXPECT_FALSE(object);
}

TEST_F(InitializationBehaviourTest, FailingStepIsLoggedAndTheObjectStays)
{
    InitializationBehaviour::StartupSteps().requestTrackingAuthorization = []() -> Engine::Task<void>
    {
        throw std::runtime_error("consent unavailable");
        // Never reached, but it makes the lambda a coroutine, so the exception ends up in the
        // returned task instead of leaving the call.
        co_return;
    };
    auto object = Create();
    RunSeconds(1.0);
    EXPECT_TRUE(object);
    EXPECT_TRUE(m_log.Contains("consent unavailable"));
    EXPECT_TRUE(m_log.Contains("start-up routine failed"));
}

TEST_F(InitializationBehaviourTest, DestroyedWhileAStepRunsTheRoutineStopsQuietly)
{
    auto authorization = std::make_shared<Engine::TaskCompletionSource<void>>();
    bool analytics = false;
    InitializationBehaviour::StartupSteps() = {
        [authorization] { return authorization->GetTask(); },
        [&]
        {
            analytics = true;
            return Engine::Task<void>::Completed();
        },
    };
    auto object = Create();
    RunSeconds(1.0);
    // The result arrives after the object is gone: the waiting routine must neither start
    // analytics nor log an exception.
    Engine::DestroyImmediate(*object);
    authorization->SetResult();
    RunFrames(1);
    EXPECT_FALSE(analytics);
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Exception), 0);
}

} // namespace
