#pragma once
// The pieces of a rule: a condition that holds or not, actions that run, and actions that
// finish later (the rule waits for them in order).

#include "Engine/Async/Task.h"

namespace TarnModules::RuleSystem
{

class ICondition
{
public:
    virtual ~ICondition() = default;
    [[nodiscard]] virtual bool IsSatisfied() = 0;
};

class IAction
{
public:
    virtual ~IAction() = default;
    virtual void Execute() = 0;
};

class IAsyncAction
{
public:
    virtual ~IAsyncAction() = default;
    // Completes when the action has finished, or fails with its error.
    [[nodiscard]] virtual Engine::Task<> ExecuteAsync() = 0;
};

enum class ECompareMethod : int
{
    EQUAL_TO = 0,
    NOT_EQUAL_TO = 1,
    GREATER_THAN = 2,
    LESS_THAN = 3,
    GREATER_THAN_OR_EQUAL_TO = 4,
    LESS_THAN_OR_EQUAL_TO = 5,
};

enum class ESatisfiedWhen : int
{
    ANY = 0,
    ALL = 1,
};

} // namespace TarnModules::RuleSystem
