#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/ProceduralPolygons/PolygonsLog.h"

#include <cmath>
#include <limits>
#include <string>

namespace TarnModules::ProceduralPolygons
{

ProceduralPolygon::ProceduralPolygon()
{
    SetRaycastTarget(false);
    // From a list made once: a polygon is made with every ship's cost label, mid-match.
    static const std::vector<ShapeGenerator::Corner> defaults = defaultCorners();
    m_corners.assign(defaults.begin(), defaults.end());
}

ProceduralPolygon::~ProceduralPolygon()
{
    // The cache keeps owner identities only; a polygon gone without being disabled must not
    // keep an entry alive.
    if (m_key)
        MeshGenerator::RemoveMesh(*this, *m_key);
}

std::vector<ShapeGenerator::Corner> ProceduralPolygon::defaultCorners()
{
    using Corner = ShapeGenerator::Corner;
    const Vector2 zero{0.0f};
    return {Corner::Create(zero, {0.0f, 0.0f}, 0.0f, false, Color::White()),
            Corner::Create(zero, {0.0f, 1.0f}, 0.0f, false, Color::White()),
            Corner::Create(zero, {1.0f, 1.0f}, 0.0f, false, Color::White()),
            Corner::Create(zero, {1.0f, 0.0f}, 0.0f, false, Color::White())};
}

void ProceduralPolygon::SetBodySettings(const BodySettings& settings)
{
    m_body = settings;
    m_body.Validate();
    MarkDirty();
}

void ProceduralPolygon::SetStrokeSettings(const StrokeSettings& settings)
{
    m_stroke = settings;
    m_stroke.Validate();
    MarkDirty();
}

void ProceduralPolygon::SetShadowSettings(const ShadowSettings& settings)
{
    m_shadow = settings;
    m_shadow.Validate();
    MarkDirty();
}

void ProceduralPolygon::SetVerticesSettings(const VerticesSettings& settings)
{
    m_vertices = settings;
    m_vertices.Validate();
    MarkDirty();
}

void ProceduralPolygon::SetSourceImage(std::optional<Engine::Sprite> sprite)
{
    m_sourceImage = std::move(sprite);
    MarkDirty();
}

void ProceduralPolygon::SetCorners(std::span<const ShapeGenerator::Corner> corners)
{
    m_corners.assign(corners.begin(), corners.end());
    SetVerticesDirty();
}

void ProceduralPolygon::MarkDirty()
{
    // The material has no state of its own here: the texture is read when drawn.
    SetVerticesDirty();
}

void ProceduralPolygon::ValidateParameters()
{
    m_body.Validate();
    m_stroke.Validate();
    m_shadow.Validate();
    m_vertices.Validate();
}

std::shared_ptr<const Engine::CanvasTexture> ProceduralPolygon::MainTexture() const
{
    return m_sourceImage ? m_sourceImage->texture : nullptr;
}

void ProceduralPolygon::OnEnable()
{
    MarkDirty();
}

void ProceduralPolygon::OnDisable()
{
    if (!m_key)
        return;
    MeshGenerator::RemoveMesh(*this, *m_key);
    m_key.reset();
}

void ProceduralPolygon::OnPopulateMesh(Engine::VertexHelper& vh)
{
    if (!IsActiveAndEnabled())
        return; // the stream was cleared by the caller
    const Engine::Rect local = GetRectTransform()->LocalRect();
    const Vector2 size{local.width, local.height};
    // The graphic's colour tints the body, as it tints every other interface graphic (white,
    // the default, leaves the body as its settings have it).
    BodySettings body = m_body;
    const Color& tint = GetColor();
    body.m_color = {body.m_color.r * tint.r, body.m_color.g * tint.g, body.m_color.b * tint.b,
                    body.m_color.a * tint.a};
    m_candidate.Assign(body, m_stroke, m_shadow, m_vertices, m_corners, size);
    std::string_view error;
    const CustomVertexHelper* mesh =
        MeshGenerator::AddMesh(*this, m_key ? &*m_key : nullptr, m_candidate, error);
    if (!mesh)
    {
        ReportFailure(error);
        return;
    }
    if (mesh->vertices.empty() &&
        ShapeGenerator::CheckPolygonIsConvex(m_corners, size) == ShapeGenerator::ConvexStatus::NonConvex)
        ReportFailure(ShapeGenerator::Message(ShapeGenerator::ShapeResult::Empty));
    else
        m_reportedHash.reset();
    if (m_key)
        std::swap(*m_key, m_candidate);
    else
        m_key = m_candidate;

    // The cached mesh is centred on the rectangle; the stream is relative to the pivot.
    const Vector2 shift{local.x + local.width / 2.0f, local.y + local.height / 2.0f};
    auto& vertices = vh.Vertices();
    vertices.assign(mesh->vertices.begin(), mesh->vertices.end());
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    if (std::abs(shift.x) > tiny * local.width || std::abs(shift.y) > tiny * local.height)
        for (Engine::UIVertex& v : vertices)
        {
            v.position.x += shift.x;
            v.position.y += shift.y;
        }
    vh.Indices().assign(mesh->indices.begin(), mesh->indices.end());
}

void ProceduralPolygon::ReportFailure(std::string_view reason)
{
    if (m_reportedHash == m_candidate.HashCode())
        return;
    m_reportedHash = m_candidate.HashCode();
    const std::string message = "Polygon \"" + GetGameObject().Name() +
                                "\" is not drawn: " + std::string(reason) + " (" +
                                std::to_string(m_corners.size()) + " corners)";
    if (reason == ShapeGenerator::Message(ShapeGenerator::ShapeResult::Empty))
        PolygonsLog::Warning(message);
    else
        PolygonsLog::Error(message);
}

} // namespace TarnModules::ProceduralPolygons
