#pragma once
// A polygon dressed from style assets in one call: the polygon, a stylizer holding its look
// (body, stroke, shadow, corner colours) and one holding its corner rounding. Elements that
// share the asset paths share one look.

#include "TarnModules/ProceduralPolygons/PolygonStyles.h"

#include <string_view>

namespace Engine
{
class GameObject;
}

namespace TarnModules::ProceduralPolygons
{

// Adds the polygon and its stylizers to `object` and applies both styles. A style that
// cannot be read is logged by LoadStyle and leaves the polygon's defaults for its part.
ProceduralPolygon& AddStyledPolygon(Engine::GameObject& object, std::string_view polygonStylePath,
                                    std::string_view roundingStylePath);

} // namespace TarnModules::ProceduralPolygons
