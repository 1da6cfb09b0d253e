#pragma once
// Actions as configuration assets. The simple ones get their callback from code, which finds
// the asset by its resource path:
//
//   {"type": "ScriptableSimpleAction"}
//   ScriptableObjects::Load<ScriptableSimpleAction>("Rules/ShowTip")->action = [] { ... };

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/RuleSystem/ICondition.h"

#include <functional>
#include <string>
#include <vector>

namespace TarnModules::RuleSystem
{

class AScriptableAction : public Engine::ScriptableObject, public IAction
{
public:
    [[nodiscard]] virtual bool IsValid(std::vector<std::string>& errors) { return true; }
};

class AScriptableAsyncAction : public AScriptableAction, public IAsyncAction
{
public:
    // Starts ExecuteAsync without waiting for it.
    void Execute() override;
};

class ScriptableSimpleAction final : public AScriptableAction
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableSimpleAction";

    std::function<void()> action; // set by code at run time
    // Without a callback: an error line, and the rule goes on.
    void Execute() override;
};

class ScriptableSimpleAsyncAction final : public AScriptableAsyncAction
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableSimpleAsyncAction";

    std::function<Engine::Task<>()> action; // set by code at run time
    [[nodiscard]] Engine::Task<> ExecuteAsync() override;
};

} // namespace TarnModules::RuleSystem
