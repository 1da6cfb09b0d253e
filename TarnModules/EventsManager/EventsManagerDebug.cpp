/*
 * Puts the module tag before warnings and hands them to the engine's log; exceptions are passed on
 * without the tag.
 */
#include "TarnModules/EventsManager/EventsManagerDebug.h"

#include "Engine/Core/Log.h"

#include <string>

namespace TarnModules::EventsManager
{

void EventsManagerDebug::LogWarning(std::string_view message)
{
    Engine::Log::Warning(std::string(TAG) + std::string(message));
}

void EventsManagerDebug::LogException(const std::exception_ptr& exception)
{
    Engine::Log::Exception(exception);
}

} // namespace TarnModules::EventsManager
