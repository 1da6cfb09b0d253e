#pragma once
// The consent module's log lines, each opened by its tag.

#include <string_view>

namespace TarnModules::UserConsent
{

inline constexpr std::string_view USER_CONSENT_LOG_TAG = "<color=#DB8C83>[User Consent] </color>";

void LogInfo(std::string_view message);
void LogError(std::string_view message);

} // namespace TarnModules::UserConsent
