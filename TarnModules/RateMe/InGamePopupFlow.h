#pragma once
// Whether the flow uses the in-game popups, their templates (scene names) and where the
// feedback goes.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace TarnModules::RateMe
{

struct InGamePopupFlow
{
    // The environment variable that sets the feedback address for a run; it wins over the
    // asset's value. Neither is ever logged.
    static constexpr const char* WEBHOOK_ENVIRONMENT_VARIABLE = "NAVAL_FEEDBACK_WEBHOOK_URL";

    bool isEnabled = true;       // false: straight to the store review
    std::string canvas;          // the popup layer template
    std::string requestPopup;    // the request popup scene
    std::string feedbackPopup;   // the feedback popup scene; empty: a negative answer ends the flow
    std::string slackWebhookURL; // the chat webhook that receives feedback; empty in the shipped asset

    // The address feedback goes to: the environment's, else the asset's.
    [[nodiscard]] std::string WebhookAddress() const;

    // Editor validation: true when nothing was added to `errors`.
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors) const;

    void Read(const nlohmann::json& data);
};

} // namespace TarnModules::RateMe
