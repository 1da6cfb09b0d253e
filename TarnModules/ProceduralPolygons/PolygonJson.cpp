/*
 * Fills polygon settings from JSON, one named key at a time. The Read helpers leave a field
 * unchanged when its key is absent or null, so the JSON needs to name only what differs, and
 * unknown keys are ignored. Malformed colours, pairs and positions throw nlohmann exceptions;
 * fields read before the throw keep their new values.
 */
#include "TarnModules/ProceduralPolygons/PolygonJson.h"

#include <cctype>
#include <string>

namespace TarnModules::ProceduralPolygons
{
namespace
{
// get<T> builds a new T, so when a nested record is present, the keys it omits take the defaults
// of T, not the values the field held before.
template <class T> void Read(const nlohmann::json& j, const char* name, T& field)
{
    if (const auto it = j.find(name); it != j.end() && !it->is_null())
        field = it->get<T>();
}

void ReadColor(const nlohmann::json& j, const char* name, Color& field)
{
    if (const auto it = j.find(name); it != j.end() && !it->is_null())
        field = ColorFromJson(*it);
}

void ReadVector(const nlohmann::json& j, const char* name, Vector2& field)
{
    if (const auto it = j.find(name); it != j.end() && !it->is_null())
        field = Vector2FromJson(*it);
}

// Returns -1 for anything but a hex digit. The cast to unsigned char is needed because tolower is
// undefined for negative char values.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

[[noreturn]] void BadColor(const nlohmann::json& j)
{
    throw nlohmann::json::other_error::create(501, "not a colour: " + j.dump(), &j);
}
} // namespace

// "#FF8000" gives 1, about 0.502, 0 and an alpha of 1. Array elements are taken as they are,
// without scaling or clamping, so they are expected in the same 0 to 1 scale.
Color ColorFromJson(const nlohmann::json& j)
{
    if (j.is_string())
    {
        const std::string text = j.get<std::string>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
            BadColor(j);
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Seven characters fill three channels and leave alpha at its preset 1; nine also fill the
        // fourth.
        for (size_t i = 1, c = 0; i + 1 < text.size(); i += 2, ++c)
        {
            const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0)
                BadColor(j);
            channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4))
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                j.size() == 4 ? j[3].get<float>() : 1.0f};
    BadColor(j);
}

Vector2 Vector2FromJson(const nlohmann::json& j)
{
    if (!j.is_array() || j.size() != 2)
        throw nlohmann::json::other_error::create(501, "not a pair of numbers: " + j.dump(), &j);
    return {j[0].get<float>(), j[1].get<float>()};
}

NLOHMANN_JSON_SERIALIZE_ENUM(OutlinePosition, {{OutlinePosition::Outside, "Outside"},
                                               {OutlinePosition::Inside, "Inside"},
                                               {OutlinePosition::Center, "Center"}})

void from_json(const nlohmann::json& j, LineWidth& value)
{
    Read(j, "width", value.m_width);
    if (const auto it = j.find("position"); it != j.end())
    {
        // Checked by hand because the enum conversion maps an unknown string to its first pair,
        // Outside, without an error. Unlike the fields read through Read, a null position is
        // rejected too.
        if (!it->is_string() || (*it != "Outside" && *it != "Inside" && *it != "Center"))
            throw nlohmann::json::other_error::create(501, "not a line position: " + it->dump(), &j);
        value.m_position = it->get<OutlinePosition>();
    }
}

void from_json(const nlohmann::json& j, BodySettings& value)
{
    Read(j, "hasBody", value.m_hasBody);
    ReadColor(j, "color", value.m_color);
    Read(j, "antialiasing", value.m_antialiasing);
}

void from_json(const nlohmann::json& j, StrokeTilingSettings& value)
{
    Read(j, "hasTiling", value.m_hasTiling);
    ReadVector(j, "scale", value.m_scale);
    ReadVector(j, "offset", value.m_offset);
    Read(j, "rotated", value.m_rotated);
}

void from_json(const nlohmann::json& j, StrokeSettings& value)
{
    Read(j, "hasStroke", value.m_hasStroke);
    Read(j, "stroke", value.m_stroke);
    ReadColor(j, "color", value.m_color);
    Read(j, "antialiasing", value.m_antialiasing);
    Read(j, "tiling", value.m_tiling);
}

void from_json(const nlohmann::json& j, ShadowSettings& value)
{
    Read(j, "hasShadow", value.m_hasShadow);
    Read(j, "width", value.m_width);
    Read(j, "offset", value.m_offset);
    Read(j, "angle", value.m_angle);
    ReadColor(j, "color", value.m_color);
    Read(j, "antialiasing", value.m_antialiasing);
}

void from_json(const nlohmann::json& j, VerticesSettings& value)
{
    Read(j, "unitsPerVertexInRounds", value.m_unitsPerVertexInRounds);
    Read(j, "maxVerticesInRound", value.m_maxVerticesInRound);
}

void from_json(const nlohmann::json& j, ShapeGenerator::Corner& value)
{
    ReadVector(j, "offset", value.offset);
    ReadVector(j, "anchor", value.anchor);
    Read(j, "value", value.value);
    Read(j, "isPercentValue", value.isPercentValue);
    value.m_hasColorSerializedData = j.contains("color");
    ReadColor(j, "color", value.color);
    // Runs last, when every field and the colour flag have been set.
    value.OnAfterDeserialize();
}

} // namespace TarnModules::ProceduralPolygons
