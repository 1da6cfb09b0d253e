/*
 * Adds a polygon and two stylizers to one object, pointing each stylizer at the polygon before
 * giving it its style.
 */
#include "TarnModules/ProceduralPolygons/StyledPolygon.h"

#include "Engine/Core/GameObject.h"

namespace TarnModules::ProceduralPolygons
{

ProceduralPolygon& AddStyledPolygon(Engine::GameObject& object, std::string_view polygonStylePath,
                                    std::string_view roundingStylePath)
{
    // This reference is used after two more components are added, so AddComponent must not move
    // existing ones.
    auto& polygon = object.AddComponent<ProceduralPolygon>();
    auto& rounding = object.AddComponent<RoundingStylizer>();
    rounding.m_proceduralPolygon = &polygon;
    rounding.SetStyle(LoadStyle<RoundingStyle>(roundingStylePath));
    auto& look = object.AddComponent<ProceduralPolygonStylizer>();
    look.m_proceduralPolygon = &polygon;
    look.SetStyle(LoadStyle<ProceduralPolygonStyle>(polygonStylePath));
    return polygon;
}

} // namespace TarnModules::ProceduralPolygons
