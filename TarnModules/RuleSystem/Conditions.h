#pragma once
// The plain conditions: always true, a comparison of a current value with a target, and any
// or all of a list.

#include "TarnModules/RuleSystem/ICondition.h"

#include <compare>
#include <concepts>
#include <memory>
#include <vector>

namespace TarnModules::RuleSystem
{

class TrueCondition final : public ICondition
{
public:
    [[nodiscard]] bool IsSatisfied() override { return true; }
};

// The test of a compare method on the ordering of current against target; an unknown method
// never holds.
template <class T> [[nodiscard]] bool Compare(ECompareMethod method, const T& current, const T& target)
{
    const auto order = current <=> target;
    switch (method)
    {
    case ECompareMethod::EQUAL_TO:
        return order == 0;
    case ECompareMethod::NOT_EQUAL_TO:
        return order != 0;
    case ECompareMethod::GREATER_THAN:
        return order > 0;
    case ECompareMethod::LESS_THAN:
        return order < 0;
    case ECompareMethod::GREATER_THAN_OR_EQUAL_TO:
        return order >= 0;
    case ECompareMethod::LESS_THAN_OR_EQUAL_TO:
        return order <= 0;
    }
    return false;
}

template <std::totally_ordered T> class ACompareCondition : public ICondition
{
public:
    ECompareMethod compareMethod = ECompareMethod::EQUAL_TO;
    T targetValue{};

    [[nodiscard]] virtual T GetCurrentValue() = 0;
    [[nodiscard]] bool IsSatisfied() override
    {
        return Compare(compareMethod, GetCurrentValue(), targetValue);
    }
};

template <std::derived_from<ICondition> T> class CompositeCondition final : public ICondition
{
public:
    CompositeCondition() = default;
    CompositeCondition(std::vector<std::shared_ptr<T>> conditions, ESatisfiedWhen satisfiedWhen)
        : conditions(std::move(conditions)), satisfiedWhen(satisfiedWhen)
    {
    }

    std::vector<std::shared_ptr<T>> conditions; // absent entries are skipped
    ESatisfiedWhen satisfiedWhen = ESatisfiedWhen::ANY;

    // ANY: the first satisfied entry wins; an empty list holds. ALL: the first unsatisfied
    // entry loses. Later entries are not evaluated.
    [[nodiscard]] bool IsSatisfied() override
    {
        if (satisfiedWhen == ESatisfiedWhen::ANY)
        {
            for (const std::shared_ptr<T>& condition : conditions)
                if (condition && condition->IsSatisfied())
                    return true;
            return conditions.empty();
        }
        if (satisfiedWhen == ESatisfiedWhen::ALL)
        {
            for (const std::shared_ptr<T>& condition : conditions)
                if (condition && !condition->IsSatisfied())
                    return false;
            return true;
        }
        return false;
    }
};

} // namespace TarnModules::RuleSystem
