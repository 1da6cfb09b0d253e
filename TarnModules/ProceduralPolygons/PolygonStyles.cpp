#include "TarnModules/ProceduralPolygons/PolygonStyles.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Scenes/Resources.h"
#include "TarnModules/ProceduralPolygons/PolygonJson.h"
#include "TarnModules/ProceduralPolygons/PolygonsLog.h"

#include <map>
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

// Loaded styles by resource path and type, so that every stylizer of a look shares one.
template <class T> std::map<std::string, std::shared_ptr<const T>, std::less<>>& Loaded()
{
    static std::map<std::string, std::shared_ptr<const T>, std::less<>> styles;
    return styles;
}

template <class T> std::shared_ptr<const T> ParseStyle(const nlohmann::json& json)
{
    auto style = std::make_shared<T>();
    from_json(json, *style);
    return style;
}

template <> std::shared_ptr<const ProceduralPolygonStyle> ParseStyle(const nlohmann::json& json)
{
    auto style = std::make_shared<ProceduralPolygonStyle>();
    auto resolve = [&](const char* member, auto& field)
    {
        using Part = typename std::remove_cvref_t<decltype(field)>::element_type;
        if (const auto it = json.find(member); it != json.end() && it->is_string())
        {
            field = LoadStyle<std::remove_const_t<Part>>(it->get<std::string>());
            return;
        }
        PolygonsLog::Warning(std::string("Polygon style names no \"") + member +
                             "\"; that part is left as it is");
    };
    resolve("bodyStyle", style->bodyStyle);
    resolve("strokeStyle", style->strokeStyle);
    resolve("shadowStyle", style->shadowStyle);
    resolve("cornersStyle", style->cornersStyle);
    return style;
}
} // namespace

void CornersStyle::ApplyTo(ProceduralPolygon& polygon) const
{
    std::vector<ShapeGenerator::Corner> corners(polygon.corners().begin(), polygon.corners().end());
    if (cornersColors.size() < corners.size())
        ReportShortList(polygon, "colours", cornersColors.size(), corners.size());
    for (size_t i = 0; i < corners.size() && i < cornersColors.size(); ++i)
        corners[i].color = cornersColors[i];
    polygon.SetCorners(std::move(corners));
}

void RoundingStyle::ApplyTo(ProceduralPolygon& polygon) const
{
    std::vector<ShapeGenerator::Corner> corners(polygon.corners().begin(), polygon.corners().end());
    if (cornersRoundings.size() < corners.size())
        ReportShortList(polygon, "roundings", cornersRoundings.size(), corners.size());
    for (size_t i = 0; i < corners.size() && i < cornersRoundings.size(); ++i)
    {
        corners[i].isPercentValue = cornersRoundings[i].isPercentage;
        corners[i].value = cornersRoundings[i].value;
    }
    polygon.SetCorners(std::move(corners));
}

void ProceduralPolygonStyle::ApplyTo(ProceduralPolygon& polygon) const
{
    if (bodyStyle)
        bodyStyle->ApplyTo(polygon);
    if (strokeStyle)
        strokeStyle->ApplyTo(polygon);
    if (shadowStyle)
        shadowStyle->ApplyTo(polygon);
    if (cornersStyle)
        cornersStyle->ApplyTo(polygon);
}

void from_json(const nlohmann::json& j, BodyStyle& style)
{
    style.body = j.value("body", nlohmann::json::object()).get<BodySettings>();
}
void from_json(const nlohmann::json& j, StrokeStyle& style)
{
    style.stroke = j.value("stroke", nlohmann::json::object()).get<StrokeSettings>();
}
void from_json(const nlohmann::json& j, ShadowStyle& style)
{
    style.shadow = j.value("shadow", nlohmann::json::object()).get<ShadowSettings>();
}
void from_json(const nlohmann::json& j, CornersStyle& style)
{
    style.cornersColors.clear();
    for (const auto& color : j.value("cornersColors", nlohmann::json::array()))
        style.cornersColors.push_back(ColorFromJson(color));
}
void from_json(const nlohmann::json& j, RoundingStyle& style)
{
    style.cornersRoundings.clear();
    for (const auto& rounding : j.value("cornersRoundings", nlohmann::json::array()))
        style.cornersRoundings.push_back(
            {rounding.value("isPercentage", false), rounding.value("value", 0.0f)});
}

template <class T> std::shared_ptr<const T> LoadStyle(std::string_view path)
{
    auto& loaded = Loaded<T>();
    if (const auto it = loaded.find(path); it != loaded.end())
        return it->second;
    std::shared_ptr<const T> style;
    if (const std::optional<nlohmann::json> json = Engine::Resources::LoadJson(path))
    {
        try
        {
            if (!json->is_object())
                throw nlohmann::json::other_error::create(501, "the asset is not a JSON object", &*json);
            style = ParseStyle<T>(*json);
        }
        catch (const nlohmann::json::exception& e)
        {
            PolygonsLog::Error("Style \"" + std::string(path) + "\" (resources/" + std::string(path) +
                               ".json) cannot be read: " + e.what());
        }
    }
    else
        PolygonsLog::Error("Style \"" + std::string(path) + "\" is missing (resources/" + std::string(path) +
                           ".json)");
    loaded.emplace(std::string(path), style); // a failure is reported once too
    return style;
}

template std::shared_ptr<const BodyStyle> LoadStyle<BodyStyle>(std::string_view);
template std::shared_ptr<const StrokeStyle> LoadStyle<StrokeStyle>(std::string_view);
template std::shared_ptr<const ShadowStyle> LoadStyle<ShadowStyle>(std::string_view);
template std::shared_ptr<const CornersStyle> LoadStyle<CornersStyle>(std::string_view);
template std::shared_ptr<const RoundingStyle> LoadStyle<RoundingStyle>(std::string_view);
template std::shared_ptr<const ProceduralPolygonStyle> LoadStyle<ProceduralPolygonStyle>(std::string_view);

} // namespace TarnModules::ProceduralPolygons
