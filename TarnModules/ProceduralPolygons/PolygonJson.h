#pragma once
// JSON forms of the polygon records, as configuration assets write them. A missing member
// keeps the record's default. Colours are "#RRGGBB" / "#RRGGBBAA" texts or arrays of three or
// four numbers from 0 to 1; positions are "Outside", "Inside" or "Center".

#include "TarnModules/ProceduralPolygons/PolygonSettings.h"
#include "TarnModules/ProceduralPolygons/ShapeGenerator.h"

#include <nlohmann/json.hpp>

namespace TarnModules::ProceduralPolygons
{

// Throws nlohmann::json::other_error naming the text when it is no colour.
[[nodiscard]] Color ColorFromJson(const nlohmann::json& j);
[[nodiscard]] Vector2 Vector2FromJson(const nlohmann::json& j);

void from_json(const nlohmann::json& j, LineWidth& value);
void from_json(const nlohmann::json& j, BodySettings& value);
void from_json(const nlohmann::json& j, StrokeTilingSettings& value);
void from_json(const nlohmann::json& j, StrokeSettings& value);
void from_json(const nlohmann::json& j, ShadowSettings& value);
void from_json(const nlohmann::json& j, VerticesSettings& value);
// A corner without "color" reads as white.
void from_json(const nlohmann::json& j, ShapeGenerator::Corner& value);

} // namespace TarnModules::ProceduralPolygons
