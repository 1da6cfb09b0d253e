#pragma once
// An interface graphic drawn as a rounded convex polygon with body, stroke and shadow. It
// owns its settings and corner list; whenever the interface asks for its vertex stream it
// builds a key from them and copies the shared cached mesh into the stream, shifted for its
// pivot. The graphic's colour tints the body. Corner lists that cannot make a polygon draw
// nothing and are logged once.

#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Graphic.h"
#include "TarnModules/ProceduralPolygons/MeshGenerator.h"

#include <optional>
#include <span>
#include <vector>

namespace TarnModules::ProceduralPolygons
{

class ProceduralPolygon : public Engine::Graphic
{
public:
    ProceduralPolygon();
    ~ProceduralPolygon() override;

    // Four unrounded white corners at the rectangle's corners, clockwise from the lower left.
    [[nodiscard]] static std::vector<ShapeGenerator::Corner> defaultCorners();

    [[nodiscard]] std::span<const ShapeGenerator::Corner> corners() const noexcept { return m_corners; }
    [[nodiscard]] const BodySettings& GetBodySettings() const noexcept { return m_body; }
    [[nodiscard]] const StrokeSettings& GetStrokeSettings() const noexcept { return m_stroke; }
    [[nodiscard]] const ShadowSettings& GetShadowSettings() const noexcept { return m_shadow; }
    [[nodiscard]] const VerticesSettings& GetVerticesSettings() const noexcept { return m_vertices; }
    [[nodiscard]] const std::optional<Engine::Sprite>& GetSourceImage() const noexcept
    {
        return m_sourceImage;
    }

    // Each setter stores a validated copy and asks for the mesh to be rebuilt.
    void SetBodySettings(const BodySettings& settings);
    void SetStrokeSettings(const StrokeSettings& settings);
    void SetShadowSettings(const ShadowSettings& settings);
    void SetVerticesSettings(const VerticesSettings& settings);
    void SetSourceImage(std::optional<Engine::Sprite> sprite);
    // Copies the corners into the polygon's own list, which keeps its room.
    void SetCorners(std::span<const ShapeGenerator::Corner> corners);
    // Changes the corners in place (a style recolouring or rounding them), then rebuilds.
    template <class Edit> void EditCorners(Edit&& edit)
    {
        edit(std::span<ShapeGenerator::Corner>(m_corners));
        SetVerticesDirty();
    }
    void MarkDirty();
    void ValidateParameters();

    // The key of the cached mesh this polygon holds (none before its first mesh).
    [[nodiscard]] const std::optional<MeshGenerator::Key>& CurrentKey() const noexcept { return m_key; }

    [[nodiscard]] std::shared_ptr<const Engine::CanvasTexture> MainTexture() const override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnPopulateMesh(Engine::VertexHelper& vh) override;

private:
    void ReportFailure(std::string_view reason);

    BodySettings m_body;
    StrokeSettings m_stroke;
    ShadowSettings m_shadow;
    VerticesSettings m_vertices;
    std::optional<Engine::Sprite> m_sourceImage;
    ShapeGenerator::CornerList m_corners; // the default four until set
    std::optional<MeshGenerator::Key> m_key;
    MeshGenerator::Key m_candidate;         // rebuilt in place each time, so asking allocates nothing
    std::optional<uint32_t> m_reportedHash; // the failed key last logged, so a failure is logged once
};

} // namespace TarnModules::ProceduralPolygons
