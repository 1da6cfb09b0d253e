/*
 * Reads the rate-me settings from JSON, validates them and prepares the values used at run time.
 * Deserialize fills the edited m_ members; OnAfterDeserialize must follow, since it copies them to
 * their run-time twins and drops the cached condition list. conditions() rebuilds that list from
 * the run-time values, while IsValid checks the edited ones.
 */
#include "TarnModules/RateMe/RateMeSettings.h"

#include "TarnModules/EventsManager/IEventExtensions.h"
#include "TarnModules/RuleSystem/RuleSystemJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace TarnModules::RateMe
{

// A non-empty environment variable wins over the asset's value; one that is set but empty counts
// as absent.
std::string InGamePopupFlow::WebhookAddress() const
{
    if (const char* fromEnvironment = std::getenv(WEBHOOK_ENVIRONMENT_VARIABLE);
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return slackWebhookURL;
}

bool InGamePopupFlow::IsValid(std::vector<std::string>& errors) const
{
    const size_t before = errors.size();
    if (canvas.empty())
        errors.emplace_back("Canvas can't be null");
    if (requestPopup.empty())
        errors.emplace_back("Request Popup can't be null");
    // The address matters just when a feedback popup is named, and one from the environment
    // satisfies the check too.
    if (!feedbackPopup.empty() && EventsManager::IsNullOrWhiteSpace(WebhookAddress()))
        errors.emplace_back("Slack Webhook URL can't be empty");
    return errors.size() == before;
}

// A missing key keeps the member's current value, but a key of the wrong type makes value() throw.
void InGamePopupFlow::Read(const nlohmann::json& data)
{
    if (!data.is_object())
        return;
    isEnabled = data.value("isEnabled", isEnabled);
    canvas = data.value("canvas", canvas);
    requestPopup = data.value("requestPopup", requestPopup);
    feedbackPopup = data.value("feedbackPopup", feedbackPopup);
    slackWebhookURL = data.value("slackWebhookURL", slackWebhookURL);
}

const std::vector<std::shared_ptr<RuleSystem::AScriptableCondition>>& RateMeSettings::conditions()
{
    // Later edits to condition or retriggerConditions go unnoticed until OnAfterDeserialize clears
    // this flag.
    if (!m_conditionsCached)
    {
        m_cachedConditions.clear();
        m_cachedConditions.push_back(condition);
        m_cachedConditions.insert(m_cachedConditions.end(), retriggerConditions.begin(),
                                  retriggerConditions.end());
        m_conditionsCached = true;
    }
    return m_cachedConditions;
}

// Compares error counts, so messages already in the list do not make it fail. Retriggering
// conditions are checked just when the in-game flow is enabled, and their positions are reported
// from 1: index 0 reads as position 1.
bool RateMeSettings::IsValid(std::vector<std::string>& errors)
{
    const size_t before = errors.size();
    std::vector<std::string> inner;
    if (!m_condition)
        errors.emplace_back("The condition cannot be null");
    else if (!m_condition->IsValid(inner))
        errors.emplace_back("The condition has some errors");
    if (m_inGamePopupFlow.isEnabled)
    {
        (void)m_inGamePopupFlow.IsValid(errors);
        if (m_retriggeringConditions.empty())
            errors.emplace_back("You need at least one retriggering condition");
        for (size_t i = 0; i < m_retriggeringConditions.size(); ++i)
        {
            inner.clear();
            if (!m_retriggeringConditions[i])
                errors.push_back(fmt::format("The retriggering condition at position {0} is null", i + 1));
            else if (!m_retriggeringConditions[i]->IsValid(inner))
                errors.push_back(
                    fmt::format("The triggering condition at position {0} has some errors", i + 1));
        }
    }
    if (!m_tracker)
        errors.emplace_back(
            "The analytics tracker is missing: please contact the core team of the modules' maker");
    return errors.size() == before;
}

void RateMeSettings::Deserialize(const nlohmann::json& data)
{
    m_condition = RuleSystem::ReadAsset<RuleSystem::AScriptableCondition>(data, "m_condition");
    m_tracker = RuleSystem::ReadAsset<RateMeTracker>(data, "m_tracker");
    m_resetOnNextExecution = data.value("m_resetOnNextExecution", false);
    m_fakeSystemPopup = data.value("m_fakeSystemPopup", std::string());
    // Without this key the flow keeps its earlier values, whereas an absent m_resetOnNextExecution
    // goes back to false.
    if (const auto flow = data.find("m_inGamePopupFlow"); flow != data.end())
        m_inGamePopupFlow.Read(*flow);
    m_retriggeringConditions =
        RuleSystem::ReadAssetList<RuleSystem::AScriptableCondition>(data, "m_retriggeringConditions")
            .value_or(std::vector<std::shared_ptr<RuleSystem::AScriptableCondition>>{});
}

void RateMeSettings::OnAfterDeserialize()
{
    condition = m_condition;
    inGamePopupFlow = m_inGamePopupFlow;
    retriggerConditions = m_retriggeringConditions;
    m_conditionsCached = false;
}

std::shared_ptr<RateMeSettings> RateMeSettings::Load()
{
    return Engine::ScriptableObjects::Load<RateMeSettings>(std::string(PATH_IN_RESOURCES) + "/" +
                                                           std::string(ASSET_NAME));
}

} // namespace TarnModules::RateMe
