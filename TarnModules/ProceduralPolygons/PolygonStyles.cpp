/*
 * Reads style values from JSON assets and copies them onto polygons. Deserialize fills a style's
 * public fields, and ApplyTo later writes them to a polygon through its settings setters or
 * EditCorners. The combined style has no values of its own: while being read it loads other styles
 * by path and keeps shared pointers to them. The style types have to be registered before such a
 * load, which LoadStyle sees to.
 */
#include "TarnModules/ProceduralPolygons/PolygonStyles.h"

#include "Engine/Core/GameObject.h"
#include "TarnModules/ProceduralPolygons/PolygonJson.h"
#include "TarnModules/ProceduralPolygons/PolygonsLog.h"

#include <string>

namespace TarnModules::ProceduralPolygons
{
namespace
{
void ReportShortList(const ProceduralPolygon& polygon, const char* what, size_t have, size_t corners)
{
    PolygonsLog::Warning("Style for polygon \"" + polygon.GetGameObject().Name() + "\" has " +
                         std::to_string(have) + " " + what + " for " + std::to_string(corners) +
                         " corners; the others keep theirs");
}

} // namespace

void CornersStyle::ApplyTo(ProceduralPolygon& polygon) const
{
    // A shortfall only warns; the colours at hand are still applied. Surplus colours are ignored
    // without a message.
    if (cornersColors.size() < polygon.corners().size())
        ReportShortList(polygon, "colours", cornersColors.size(), polygon.corners().size());
    polygon.EditCorners(
        [this](std::span<ShapeGenerator::Corner> corners)
        {
            // Stops at the shorter list: with 2 colours and 4 corners, only corners 0 and 1
            // change, and only in colour.
            for (size_t i = 0; i < corners.size() && i < cornersColors.size(); ++i)
                corners[i].color = cornersColors[i];
        });
}

void RoundingStyle::ApplyTo(ProceduralPolygon& polygon) const
{
    if (cornersRoundings.size() < polygon.corners().size())
        ReportShortList(polygon, "roundings", cornersRoundings.size(), polygon.corners().size());
    polygon.EditCorners(
        [this](std::span<ShapeGenerator::Corner> corners)
        {
            for (size_t i = 0; i < corners.size() && i < cornersRoundings.size(); ++i)
            {
                // Flag and number are copied as a pair, so a corner never keeps its old flag
                // beside a new number.
                corners[i].isPercentValue = cornersRoundings[i].isPercentage;
                corners[i].value = cornersRoundings[i].value;
            }
        });
}

void ProceduralPolygonStyle::ApplyTo(ProceduralPolygon& polygon) const
{
    // A part is null when its member was absent or its asset failed to load. Roundings are not
    // among the parts; they need a RoundingStyle applied separately.
    if (bodyStyle)
        bodyStyle->ApplyTo(polygon);
    if (strokeStyle)
        strokeStyle->ApplyTo(polygon);
    if (shadowStyle)
        shadowStyle->ApplyTo(polygon);
    if (cornersStyle)
        cornersStyle->ApplyTo(polygon);
}

void BodyStyle::Deserialize(const nlohmann::json& j)
{
    // An absent "body" is read as an empty object, which yields the default settings.
    body = j.value("body", nlohmann::json::object()).get<BodySettings>();
}
void StrokeStyle::Deserialize(const nlohmann::json& j)
{
    stroke = j.value("stroke", nlohmann::json::object()).get<StrokeSettings>();
}
void ShadowStyle::Deserialize(const nlohmann::json& j)
{
    shadow = j.value("shadow", nlohmann::json::object()).get<ShadowSettings>();
}
void CornersStyle::Deserialize(const nlohmann::json& j)
{
    // Cleared first, so a second read replaces the list instead of lengthening it. An entry that
    // is no colour throws from ColorFromJson, leaving only the colours before it.
    cornersColors.clear();
    for (const auto& color : j.value("cornersColors", nlohmann::json::array()))
        cornersColors.push_back(ColorFromJson(color));
}
void RoundingStyle::Deserialize(const nlohmann::json& j)
{
    cornersRoundings.clear();
    // An empty entry {} still takes its index and sets that corner to a plain 0, so it cannot be
    // used to skip a corner.
    for (const auto& rounding : j.value("cornersRoundings", nlohmann::json::array()))
        cornersRoundings.push_back({rounding.value("isPercentage", false), rounding.value("value", 0.0f)});
}

void ProceduralPolygonStyle::Deserialize(const nlohmann::json& j)
{
    // One lambda serves all four members: the class to load comes from the pointer's element type,
    // with const removed to give the plain class that is registered.
    auto resolve = [&](const char* member, auto& field)
    {
        using Part = std::remove_const_t<typename std::remove_cvref_t<decltype(field)>::element_type>;
        // A path whose asset cannot be loaded sets the field to null; a member that is missing or
        // no string leaves the field untouched. Either way the remaining parts are still read.
        if (const auto it = j.find(member); it != j.end() && it->is_string())
            field = LoadStyle<Part>(it->get<std::string>());
        else
            PolygonsLog::Warning("Polygon style \"" + name() + "\" names no \"" + member +
                                 "\"; that part is left as the polygon has it");
    };
    resolve("bodyStyle", bodyStyle);
    resolve("strokeStyle", strokeStyle);
    resolve("shadowStyle", shadowStyle);
    resolve("cornersStyle", cornersStyle);
}

void RegisterStyleTypes()
{
    // The initializer of a local static runs once, even if several threads arrive together, so
    // LoadStyle can call this every time.
    static const bool registered = []
    {
        Engine::ScriptableObjects::RegisterType<BodyStyle>("BodyStyle");
        Engine::ScriptableObjects::RegisterType<StrokeStyle>("StrokeStyle");
        Engine::ScriptableObjects::RegisterType<ShadowStyle>("ShadowStyle");
        Engine::ScriptableObjects::RegisterType<CornersStyle>("CornersStyle");
        Engine::ScriptableObjects::RegisterType<RoundingStyle>("RoundingStyle");
        Engine::ScriptableObjects::RegisterType<ProceduralPolygonStyle>("ProceduralPolygonStyle");
        return true;
    }();
    (void)registered;
}

} // namespace TarnModules::ProceduralPolygons
