#pragma once
// The rate-me settings asset, resource path "RateMe/Settings":
//
//   {"type": "RateMeSettings", "m_condition": path, "m_retriggeringConditions": [paths],
//    "m_tracker": path, "m_resetOnNextExecution": false, "m_fakeSystemPopup": scene,
//    "m_inGamePopupFlow": {"isEnabled": true, "canvas": template, "requestPopup": scene,
//                          "feedbackPopup": scene, "slackWebhookURL": ""}}

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/RateMe/InGamePopupFlow.h"
#include "TarnModules/RateMe/RateMeTracker.h"
#include "TarnModules/RuleSystem/ScriptableConditions.h"

#include <memory>
#include <string>
#include <vector>

namespace TarnModules::RateMe
{

class RateMeSettings final : public Engine::ScriptableObject
{
public:
    static constexpr std::string_view TYPE_NAME = "RateMeSettings";
    static constexpr std::string_view PATH_IN_RESOURCES = "RateMe";
    static constexpr std::string_view ASSET_NAME = "Settings";

    // The edited values.
    std::shared_ptr<RuleSystem::AScriptableCondition> m_condition;
    std::shared_ptr<RateMeTracker> m_tracker;
    bool m_resetOnNextExecution = false;
    std::string m_fakeSystemPopup;
    InGamePopupFlow m_inGamePopupFlow;
    std::vector<std::shared_ptr<RuleSystem::AScriptableCondition>> m_retriggeringConditions;

    // The run-time values, set from the edited ones after reading.
    std::shared_ptr<RuleSystem::AScriptableCondition> condition;
    InGamePopupFlow inGamePopupFlow;
    std::vector<std::shared_ptr<RuleSystem::AScriptableCondition>> retriggerConditions;

    [[nodiscard]] const std::shared_ptr<RateMeTracker>& tracker() const noexcept { return m_tracker; }
    [[nodiscard]] bool resetOnNextExecution() const noexcept { return m_resetOnNextExecution; }
    [[nodiscard]] const std::string& fakeSystemPopup() const noexcept { return m_fakeSystemPopup; }
    // The first condition, then the retriggering ones; built on first use and kept.
    [[nodiscard]] const std::vector<std::shared_ptr<RuleSystem::AScriptableCondition>>& conditions();

    // Editor validation: true when nothing was added to `errors`.
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors);

    void Deserialize(const nlohmann::json& data) override;
    void OnAfterDeserialize() override;

    // The asset at "RateMe/Settings"; null (logged) when it cannot be read.
    [[nodiscard]] static std::shared_ptr<RateMeSettings> Load();

private:
    std::vector<std::shared_ptr<RuleSystem::AScriptableCondition>> m_cachedConditions;
    bool m_conditionsCached = false;
};

} // namespace TarnModules::RateMe
