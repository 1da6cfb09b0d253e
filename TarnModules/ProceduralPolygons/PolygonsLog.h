#pragma once
// The procedural polygon module's messages, each with the module's tag.

#include "Engine/Core/Log.h"

#include <string>
#include <string_view>

namespace TarnModules::ProceduralPolygons
{

inline constexpr std::string_view LOG_TAG = "<color=#F2A541>[Procedural Polygons] </color>";

class PolygonsLog
{
public:
    static void Warning(std::string_view message)
    {
        Engine::Log::Warning(std::string(LOG_TAG) + std::string(message));
    }
    static void Error(std::string_view message)
    {
        Engine::Log::Error(std::string(LOG_TAG) + std::string(message));
    }
};

} // namespace TarnModules::ProceduralPolygons
