#pragma once
// The safe-area module's messages, each with the module's tag.

#include "Engine/Core/Log.h"

#include <string>
#include <string_view>

namespace TarnModules::SafeArea
{

inline constexpr std::string_view LOG_TAG = "<color=#9B7BFF>[Safe Area] </color>";

class SafeAreaLog
{
public:
    static void Info(std::string_view message)
    {
        Engine::Log::Info(std::string(LOG_TAG) + std::string(message));
    }
    static void Warning(std::string_view message)
    {
        Engine::Log::Warning(std::string(LOG_TAG) + std::string(message));
    }
};

} // namespace TarnModules::SafeArea
