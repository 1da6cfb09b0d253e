/*
 * Puts the module's tag in front of a message and hands the joined line to the engine's log. The
 * public calls share one helper and differ only in the log level.
 */
#include "TarnModules/Localization/LocalizationLog.h"

#include "Engine/Core/Log.h"

#include <string>

namespace TarnModules::Localization
{
namespace
{

std::string Tagged(std::string_view message)
{
    std::string line(LOG_TAG);
    line += message;
    return line;
}

} // namespace

void LocalizationLog::Info(std::string_view message)
{
    Engine::Log::Info(Tagged(message));
}

void LocalizationLog::Warning(std::string_view message)
{
    Engine::Log::Warning(Tagged(message));
}

void LocalizationLog::Error(std::string_view message)
{
    Engine::Log::Error(Tagged(message));
}

} // namespace TarnModules::Localization
