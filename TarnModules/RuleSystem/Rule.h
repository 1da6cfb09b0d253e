#pragma once
// A rule: one condition and actions run in list order. TryTrigger runs them only when the
// condition holds (evaluated once, before the first action) and counts the successful
// triggers; the asynchronous form waits for each asynchronous action before the next. The
// action list is read again at every step, so an action may replace it; each action is held
// while it runs.

#include "TarnModules/RuleSystem/ICondition.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace TarnModules::RuleSystem
{

// Rule<> is the rule of plain conditions and actions.
template <std::derived_from<ICondition> TCondition = ICondition, std::derived_from<IAction> TAction = IAction>
class Rule
{
public:
    Rule() = default;
    Rule(std::shared_ptr<TCondition> condition, std::vector<std::shared_ptr<TAction>> actions)
        : condition(std::move(condition)), actions(std::move(actions))
    {
    }

    std::shared_ptr<TCondition> condition;
    std::vector<std::shared_ptr<TAction>> actions; // absent entries are skipped

    [[nodiscard]] int32_t timesTriggered() const noexcept { return m_timesTriggered; }

    // The condition now; a rule without a condition is a programmer error.
    [[nodiscard]] bool canBeTriggered() const
    {
        if (!condition)
            throw std::logic_error("Rule has no condition");
        return condition->IsSatisfied();
    }

    bool TryTrigger()
    {
        if (!canBeTriggered())
            return false;
        Trigger();
        ++m_timesTriggered;
        return true;
    }

    // Every action once, without the condition and without counting; asynchronous ones are
    // started, not waited for.
    void Trigger()
    {
        for (size_t i = 0; i < actions.size(); ++i)
            if (const std::shared_ptr<TAction> action = actions[i])
                action->Execute();
    }

    // The rule must outlive the task.
    [[nodiscard]] Engine::Task<bool> TryTriggerAsync()
    {
        if (!canBeTriggered())
            co_return false;
        co_await TriggerAsync();
        ++m_timesTriggered;
        co_return true;
    }

    // An action's failure ends the walk and fails the task.
    [[nodiscard]] Engine::Task<> TriggerAsync()
    {
        for (size_t i = 0; i < actions.size(); ++i)
        {
            const std::shared_ptr<TAction> action = actions[i];
            if (!action)
                continue;
            if (auto* asyncAction = dynamic_cast<IAsyncAction*>(action.get()))
                co_await asyncAction->ExecuteAsync();
            else
                action->Execute();
        }
    }

private:
    int32_t m_timesTriggered = 0;
};

} // namespace TarnModules::RuleSystem
