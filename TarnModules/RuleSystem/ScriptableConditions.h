#pragma once
// Conditions as configuration assets (JSON under resources/, "type" naming the class). Each
// builds its plain counterpart after it is read and forwards to it, so run-time changes last
// until the asset is read again.
//
//   {"type": "ScriptableSimpleCondition", "m_isSatisfied": true}
//   {"type": "ScriptableCompositeCondition", "m_satisfiedWhen": "ALL", "m_conditions": ["A", null, "B"]}

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/RuleSystem/Conditions.h"
#include "TarnModules/RuleSystem/RuleSystemJson.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <memory>
#include <string>
#include <vector>

namespace TarnModules::RuleSystem
{

class AScriptableCondition : public Engine::ScriptableObject, public ICondition
{
public:
    // Editor validation: true when nothing was added to `errors`.
    [[nodiscard]] virtual bool IsValid(std::vector<std::string>& errors) { return true; }
};

class ScriptableSimpleCondition final : public AScriptableCondition
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableSimpleCondition";

    bool m_isSatisfied = false; // the edited value
    bool isSatisfied = false;   // the run-time value, set from it after reading

    [[nodiscard]] bool IsSatisfied() override { return isSatisfied; }
    void Deserialize(const nlohmann::json& data) override
    {
        m_isSatisfied = data.value("m_isSatisfied", false);
    }
    void OnAfterDeserialize() override { isSatisfied = m_isSatisfied; }
};

// The asset form of a compare condition over values of TValue, building a TCondition.
template <class TValue, std::derived_from<ACompareCondition<TValue>> TCondition>
class AScriptableCompareCondition : public AScriptableCondition
{
public:
    ECompareMethod m_compareMethod = ECompareMethod::EQUAL_TO;
    TValue m_targetValue{};

    [[nodiscard]] ECompareMethod compareMethod() { return Condition().compareMethod; }
    void SetCompareMethod(ECompareMethod method) { Condition().compareMethod = method; }
    [[nodiscard]] TValue targetValue() { return Condition().targetValue; }
    void SetTargetValue(TValue value) { Condition().targetValue = value; }

    [[nodiscard]] bool IsSatisfied() override { return Condition().IsSatisfied(); }
    [[nodiscard]] TValue GetCurrentValue() { return Condition().GetCurrentValue(); }

    void Deserialize(const nlohmann::json& data) override
    {
        m_compareMethod = ReadEnum(data, "m_compareMethod", m_compareMethod);
        m_targetValue = data.value("m_targetValue", m_targetValue);
    }
    void OnAfterDeserialize() override
    {
        condition = CreateCondition();
        condition->compareMethod = m_compareMethod;
        condition->targetValue = m_targetValue;
    }

    std::shared_ptr<TCondition> condition; // the run-time condition

protected:
    [[nodiscard]] virtual std::shared_ptr<TCondition> CreateCondition() = 0;
    // The run-time condition, built from the edited values when the asset was made in code.
    TCondition& Condition()
    {
        if (!condition)
            OnAfterDeserialize();
        return *condition;
    }
};

template <std::derived_from<AScriptableCondition> T>
class AScriptableCompositeCondition : public AScriptableCondition
{
public:
    std::vector<std::shared_ptr<T>> m_conditions; // the edited list; null entries are allowed
    ESatisfiedWhen m_satisfiedWhen = ESatisfiedWhen::ANY;

    [[nodiscard]] std::vector<std::shared_ptr<T>>& conditions() { return Composite().conditions; }
    [[nodiscard]] ESatisfiedWhen satisfiedWhen() { return Composite().satisfiedWhen; }
    void SetSatisfiedWhen(ESatisfiedWhen value) { Composite().satisfiedWhen = value; }

    [[nodiscard]] bool IsSatisfied() override { return Composite().IsSatisfied(); }

    [[nodiscard]] bool IsValid(std::vector<std::string>& errors) override
    {
        const size_t before = errors.size();
        for (size_t i = 0; i < m_conditions.size(); ++i)
        {
            std::vector<std::string> inner;
            if (!m_conditions[i])
                errors.push_back(fmt::format("Condition at index {0} is null", i));
            else if (!m_conditions[i]->IsValid(inner))
                errors.push_back(fmt::format("Condition at index {0} has some errors", i));
        }
        return errors.size() == before;
    }

    void Deserialize(const nlohmann::json& data) override
    {
        m_conditions = ReadAssetList<T>(data, "m_conditions").value_or(std::vector<std::shared_ptr<T>>{});
        m_satisfiedWhen = ReadEnum(data, "m_satisfiedWhen", m_satisfiedWhen);
    }
    void OnAfterDeserialize() override
    {
        m_condition = std::make_shared<CompositeCondition<T>>(m_conditions, m_satisfiedWhen);
    }

private:
    CompositeCondition<T>& Composite()
    {
        if (!m_condition)
            OnAfterDeserialize();
        return *m_condition;
    }

    std::shared_ptr<CompositeCondition<T>> m_condition;
};

class ScriptableCompositeCondition final : public AScriptableCompositeCondition<AScriptableCondition>
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableCompositeCondition";
};

} // namespace TarnModules::RuleSystem
