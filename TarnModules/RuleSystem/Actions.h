#pragma once
// The plain actions: a callback, a callback that returns a task, and one that only notes that
// it ran.

#include "TarnModules/RuleSystem/ICondition.h"

#include <functional>

namespace TarnModules::RuleSystem
{

class SimpleAction final : public IAction
{
public:
    SimpleAction() = default;
    explicit SimpleAction(std::function<void()> action) : action(std::move(action)) {}

    std::function<void()> action;
    void Execute() override
    {
        if (action)
            action();
    }
};

class SimpleAsyncAction final : public IAction, public IAsyncAction
{
public:
    SimpleAsyncAction() = default;
    explicit SimpleAsyncAction(std::function<Engine::Task<>()> action) : action(std::move(action)) {}

    std::function<Engine::Task<>()> action;
    // Starts the callback's task without waiting for it.
    void Execute() override
    {
        if (action)
        {
            [[maybe_unused]] const Engine::Task<> started = action();
        }
    }
    [[nodiscard]] Engine::Task<> ExecuteAsync() override
    {
        if (!action)
            return Engine::Task<>::Completed();
        return action();
    }
};

class DummyAction final : public IAction
{
public:
    bool hasBeenExecuted = false;
    void Execute() override { hasBeenExecuted = true; }
};

} // namespace TarnModules::RuleSystem
