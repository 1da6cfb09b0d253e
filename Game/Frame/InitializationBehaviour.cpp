/*
 * Runs the start-up steps as one coroutine, begun by Start, kept in m_routine and ended by
 * destroying the component's own object.
 */
#include "Game/Frame/InitializationBehaviour.h"

#include "Engine/Async/TaskScheduler.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

namespace Game
{

InitializationBehaviour::Steps& InitializationBehaviour::StartupSteps() noexcept
{
    // Shared by the whole program, so steps can be installed before any component exists.
    static Steps steps;
    return steps;
}

void InitializationBehaviour::Start()
{
    m_routine = Run();
}

Engine::Task<void> InitializationBehaviour::Run()
{
    // The component may be destroyed while a step runs: after each wait, go on only if
    // it still exists.
    const Engine::Ref<InitializationBehaviour> self(this);
    try
    {
        co_await Engine::Delay(START_DELAY_MILLISECONDS, this);
        // A copy taken after the delay: steps installed during the wait still count, and later
        // changes cannot replace a function being awaited.
        const Steps steps = StartupSteps();
        if (steps.requestTrackingAuthorization)
            co_await steps.requestTrackingAuthorization();
        if (!self)
            co_return;
        if (steps.initializeAnalytics)
            co_await steps.initializeAnalytics();
        if (!self)
            co_return;
    }
    catch (...)
    {
        Engine::Log::Exception(std::current_exception(), "InitializationBehaviour: start-up routine failed");
        co_return;
    }
    Engine::Destroy(self->GetGameObject());
}

} // namespace Game
