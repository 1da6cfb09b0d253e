#pragma once
// Styles that copy a shared look onto procedural polygons, and the stylizers that hold them.
// Styles are configuration assets (resources/<path>.json, read by LoadStyle); a polygon style
// refers to its body, stroke, shadow and corner-colour styles by resource path.

#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"
#include "TarnModules/Stylizer/AStyle.h"
#include "TarnModules/Stylizer/AStylizer.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::ProceduralPolygons
{

class AProceduralPolygonStyle : public Stylizer::AStyle
{
public:
    virtual void ApplyTo(ProceduralPolygon& polygon) const = 0;
};

class BodyStyle final : public AProceduralPolygonStyle
{
public:
    BodySettings body;
    void Deserialize(const nlohmann::json& data) override;
    void ApplyTo(ProceduralPolygon& polygon) const override { polygon.SetBodySettings(body); }
};

class StrokeStyle final : public AProceduralPolygonStyle
{
public:
    StrokeSettings stroke;
    void Deserialize(const nlohmann::json& data) override;
    void ApplyTo(ProceduralPolygon& polygon) const override { polygon.SetStrokeSettings(stroke); }
};

class ShadowStyle final : public AProceduralPolygonStyle
{
public:
    ShadowSettings shadow;
    void Deserialize(const nlohmann::json& data) override;
    void ApplyTo(ProceduralPolygon& polygon) const override { polygon.SetShadowSettings(shadow); }
};

// Colours corner i with cornersColors[i]. With fewer colours than corners the corners
// without one keep theirs, and the shortfall is logged.
class CornersStyle final : public AProceduralPolygonStyle
{
public:
    std::vector<Color> cornersColors;
    void Deserialize(const nlohmann::json& data) override;
    void ApplyTo(ProceduralPolygon& polygon) const override;
};

struct CornerRounding
{
    bool isPercentage = false;
    float value = 0.0f;
};

// Rounds corner i as cornersRoundings[i]; corners without an entry keep theirs (logged).
class RoundingStyle final : public AProceduralPolygonStyle
{
public:
    std::vector<CornerRounding> cornersRoundings;
    void Deserialize(const nlohmann::json& data) override;
    void ApplyTo(ProceduralPolygon& polygon) const override;
};

// Body, stroke, shadow and corner colours in that order. A missing part is skipped, so the
// polygon keeps its own settings for it.
class ProceduralPolygonStyle final : public AProceduralPolygonStyle
{
public:
    std::shared_ptr<const BodyStyle> bodyStyle;
    std::shared_ptr<const StrokeStyle> strokeStyle;
    std::shared_ptr<const ShadowStyle> shadowStyle;
    std::shared_ptr<const CornersStyle> cornersStyle;
    // The four parts are resource paths of their own assets.
    void Deserialize(const nlohmann::json& data) override;
    void ApplyTo(ProceduralPolygon& polygon) const override;
};

template <class T>
requires std::derived_from<T, AProceduralPolygonStyle>
class AProceduralPolygonStylizer : public Stylizer::AStylizer<T>
{
public:
    Engine::Ref<ProceduralPolygon> m_proceduralPolygon;

protected:
    void ApplyStyle() override
    {
        if (ProceduralPolygon* polygon = m_proceduralPolygon.Get())
            this->m_style->ApplyTo(*polygon);
    }
};

class BodyStylizer final : public AProceduralPolygonStylizer<BodyStyle>
{
};
class StrokeStylizer final : public AProceduralPolygonStylizer<StrokeStyle>
{
};
class ShadowStylizer final : public AProceduralPolygonStylizer<ShadowStyle>
{
};
class CornersStylizer final : public AProceduralPolygonStylizer<CornersStyle>
{
};
class RoundingStylizer final : public AProceduralPolygonStylizer<RoundingStyle>
{
};
class ProceduralPolygonStylizer final : public AProceduralPolygonStylizer<ProceduralPolygonStyle>
{
};

// Makes the style classes readable as configuration assets; their "type" members are the
// class names ("BodyStyle", ..., "ProceduralPolygonStyle"). LoadStyle does it when first used.
void RegisterStyleTypes();

// Reads a style asset by resource path ("UI/Styles/Panel" -> resources/UI/Styles/Panel.json).
// Loaded styles are shared: the same path gives the same style. A missing or malformed
// asset, or one of another type, is logged naming the path and gives null.
template <class T> [[nodiscard]] std::shared_ptr<const T> LoadStyle(std::string_view path)
{
    RegisterStyleTypes();
    return Engine::ScriptableObjects::Load<T>(path);
}

} // namespace TarnModules::ProceduralPolygons
