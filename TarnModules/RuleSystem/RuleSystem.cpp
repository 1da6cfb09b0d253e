/*
 * Holds the text forms of the rule enumerations, the run-time behaviour of the asset actions and
 * the registration of the asset types. Reading and writing enum values share the same name tables,
 * so both directions stay in step. The actions forward to callbacks set by code and treat a
 * missing one as a logged no-op, which lets the rule carry on.
 */
#include "Engine/Core/Log.h"
#include "TarnModules/RuleSystem/RuleSystemJson.h"
#include "TarnModules/RuleSystem/ScriptableRule.h"

namespace TarnModules::RuleSystem
{
namespace
{

// A name's position is its enumerator's number: GREATER_THAN is 2 and sits at index 2. Reordering
// or inserting enumerators needs the same change here.
constexpr std::string_view COMPARE_METHOD_NAMES[] = {"EQUAL_TO",
                                                     "NOT_EQUAL_TO",
                                                     "GREATER_THAN",
                                                     "LESS_THAN",
                                                     "GREATER_THAN_OR_EQUAL_TO",
                                                     "LESS_THAN_OR_EQUAL_TO"};
constexpr std::string_view SATISFIED_WHEN_NAMES[] = {"ANY", "ALL"};

template <class E, size_t N> std::string NameOf(E value, const std::string_view (&names)[N])
{
    const int index = static_cast<int>(value);
    // The range check guards the array access; a value without a name, such as 7, becomes "7".
    return index >= 0 && index < static_cast<int>(N) ? std::string(names[index]) : std::to_string(index);
}

// Matches exactly, including case, and leaves `out` untouched on failure. "ALL" is found at index
// 1 and gives ESatisfiedWhen::ALL.
template <class E, size_t N> bool Parse(std::string_view text, E& out, const std::string_view (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text)
        {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

} // namespace

std::string EnumName(ECompareMethod value)
{
    return NameOf(value, COMPARE_METHOD_NAMES);
}

std::string EnumName(ESatisfiedWhen value)
{
    return NameOf(value, SATISFIED_WHEN_NAMES);
}

bool ParseEnum(std::string_view text, ECompareMethod& out)
{
    return Parse(text, out, COMPARE_METHOD_NAMES);
}

bool ParseEnum(std::string_view text, ESatisfiedWhen& out)
{
    return Parse(text, out, SATISFIED_WHEN_NAMES);
}

void AScriptableAsyncAction::Execute()
{
    // Rule::Trigger comes through here; TriggerAsync finds the IAsyncAction side by a cast and
    // awaits ExecuteAsync instead.
    [[maybe_unused]] const Engine::Task<> started = ExecuteAsync();
}

void ScriptableSimpleAction::Execute()
{
    if (action)
        action();
    else
        Engine::Log::Error("ScriptableSimpleAction '" + name() + "' has a null action!");
}

Engine::Task<> ScriptableSimpleAsyncAction::ExecuteAsync()
{
    if (action)
        return action();
    Engine::Log::Error("ScriptableSimpleAsyncAction '" + name() + "' has a null action!");
    // A finished task, so a rule awaiting this action moves on to the next one.
    return Engine::Task<>::Completed();
}

void RegisterRuleSystemAssetTypes()
{
    using Engine::ScriptableObjects;
    ScriptableObjects::RegisterType<ScriptableSimpleCondition>(ScriptableSimpleCondition::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableCompositeCondition>(ScriptableCompositeCondition::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableSimpleAction>(ScriptableSimpleAction::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableSimpleAsyncAction>(ScriptableSimpleAsyncAction::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableRule>(ScriptableRule::TYPE_NAME);
}

} // namespace TarnModules::RuleSystem
