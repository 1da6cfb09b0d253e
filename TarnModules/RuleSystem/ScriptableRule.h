#pragma once
// A rule as a configuration asset: {"type": "ScriptableRule", "m_condition": path,
// "m_actions": [paths]}. After reading it builds its run-time Rule over the condition and a
// copy of the action list and forwards to it. Reading `condition` answers the configured one;
// setting it changes only the run-time rule.

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/RuleSystem/Rule.h"
#include "TarnModules/RuleSystem/RuleSystemJson.h"
#include "TarnModules/RuleSystem/ScriptableActions.h"
#include "TarnModules/RuleSystem/ScriptableConditions.h"

#include <optional>

namespace TarnModules::RuleSystem
{

template <std::derived_from<AScriptableCondition> TCondition, std::derived_from<AScriptableAction> TAction>
class AScriptableRule : public Engine::ScriptableObject
{
public:
    std::shared_ptr<TCondition> m_condition;
    std::optional<std::vector<std::shared_ptr<TAction>>> m_actions; // none: no array at all

    [[nodiscard]] const std::shared_ptr<TCondition>& condition() const noexcept { return m_condition; }
    void SetCondition(std::shared_ptr<TCondition> value) { RuntimeRule().condition = std::move(value); }
    [[nodiscard]] std::vector<std::shared_ptr<TAction>>& actions() { return RuntimeRule().actions; }
    [[nodiscard]] bool canBeTriggered() { return RuntimeRule().canBeTriggered(); }
    [[nodiscard]] int32_t timesTriggered() { return RuntimeRule().timesTriggered(); }
    bool TryTrigger() { return RuntimeRule().TryTrigger(); }
    [[nodiscard]] Engine::Task<bool> TryTriggerAsync() { return RuntimeRule().TryTriggerAsync(); }

    // Editor validation: true when nothing was added to `errors`.
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors)
    {
        const size_t before = errors.size();
        std::vector<std::string> inner;
        if (!m_condition)
            errors.emplace_back("Condition is null");
        else if (!m_condition->IsValid(inner))
            errors.emplace_back("Condition has errors");
        if (!m_actions)
            errors.emplace_back("Actions is null");
        else if (m_actions->empty())
            errors.emplace_back("At least 1 action is required");
        else
            for (size_t i = 0; i < m_actions->size(); ++i)
            {
                inner.clear();
                if (!(*m_actions)[i])
                    errors.push_back(fmt::format("Action at position {0} is null", i));
                else if (!(*m_actions)[i]->IsValid(inner))
                    errors.push_back(fmt::format("Action at position {0} has some errors", i));
            }
        return errors.size() == before;
    }

    void Deserialize(const nlohmann::json& data) override
    {
        m_condition = ReadAsset<TCondition>(data, "m_condition");
        m_actions = ReadAssetList<TAction>(data, "m_actions");
    }
    void OnAfterDeserialize() override
    {
        m_rule = std::make_unique<Rule<TCondition, TAction>>(
            m_condition, m_actions.value_or(std::vector<std::shared_ptr<TAction>>{}));
    }

private:
    Rule<TCondition, TAction>& RuntimeRule()
    {
        if (!m_rule)
            OnAfterDeserialize();
        return *m_rule;
    }

    std::unique_ptr<Rule<TCondition, TAction>> m_rule;
};

class ScriptableRule final : public AScriptableRule<AScriptableCondition, AScriptableAction>
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableRule";
};

// Makes the module's asset types loadable by their "type" names.
void RegisterRuleSystemAssetTypes();

} // namespace TarnModules::RuleSystem
