/*
 * Puts the consent module's tag in front of each message and passes it to the engine's log, at
 * info or error level.
 */
#include "TarnModules/UserConsent/UserConsentLog.h"

#include "Engine/Core/Log.h"

#include <string>

namespace TarnModules::UserConsent
{

void LogInfo(std::string_view message)
{
    Engine::Log::Info(std::string(USER_CONSENT_LOG_TAG) + std::string(message));
}

void LogError(std::string_view message)
{
    Engine::Log::Error(std::string(USER_CONSENT_LOG_TAG) + std::string(message));
}

} // namespace TarnModules::UserConsent
