/*
 * Puts the module's tag before messages and passes them to the engine log as info or warnings;
 * exceptions are passed on untagged.
 */
#include "TarnModules/RateMe/RateMeDebug.h"

#include "Engine/Core/Log.h"

#include <string>

namespace TarnModules::RateMe
{

void RateMeDebug::Log(std::string_view message)
{
    Engine::Log::Info(std::string(TAG) + std::string(message));
}

void RateMeDebug::LogWarning(std::string_view message)
{
    Engine::Log::Warning(std::string(TAG) + std::string(message));
}

void RateMeDebug::LogException(const std::exception_ptr& exception)
{
    Engine::Log::Exception(exception);
}

} // namespace TarnModules::RateMe
