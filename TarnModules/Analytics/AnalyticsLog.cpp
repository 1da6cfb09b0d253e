/*
 * Puts the module's tag before each message and passes it to the engine's log at the matching
 * level.
 */
#include "TarnModules/Analytics/AnalyticsLog.h"

#include "Engine/Core/Log.h"

#include <string>

namespace TarnModules::Analytics
{
namespace
{
std::string Tagged(std::string_view message)
{
    std::string line(ANALYTICS_LOG_TAG);
    line.append(message);
    return line;
}
} // namespace

void AnalyticsLog::Info(std::string_view message)
{
    Engine::Log::Info(Tagged(message));
}

// Callers ask this before formatting a costly line, since Info itself takes a finished message.
bool AnalyticsLog::InfoEnabled() noexcept
{
    return Engine::Log::IsEnabled(Engine::LogLevel::Info);
}

void AnalyticsLog::Warning(std::string_view message)
{
    Engine::Log::Warning(Tagged(message));
}

void AnalyticsLog::Error(std::string_view message)
{
    Engine::Log::Error(Tagged(message));
}

} // namespace TarnModules::Analytics
