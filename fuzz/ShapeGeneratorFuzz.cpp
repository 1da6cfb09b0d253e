// Any bytes as a polygon: rectangle size, vertex density, the parts drawn and a corner list.
// The shape generator and the mesh builder must never fault; an outline exists only for
// convex clockwise corners, its points are finite, and every triangle names real vertices.
//
// Input, little-endian: width, height, units per segment (floats), most segments (int32),
// flags (byte: 1 tiling, 2 body, 4 stroke, 8 shadow), stroke width, shadow width (floats),
// then corners of offset x, y, anchor x, y, rounding (floats) and a fraction flag (byte).

#include "TarnModules/ProceduralPolygons/MeshGenerator.h"
#include "TarnModules/ProceduralPolygons/ShapeGenerator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace TarnModules::ProceduralPolygons;

namespace
{

void Expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "ShapeGeneratorFuzz: %s\n", what);
    std::abort();
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T> bool Read(T& value)
    {
        if (m_size - m_at < sizeof(T))
            return false;
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

constexpr size_t MAX_CORNERS = 64;

void CheckMesh(const MeshGenerator::Key& key)
{
    CustomVertexHelper mesh;
    const ShapeGenerator::ShapeResult result = MeshGenerator::FillMesh(key, mesh);
    if (result != ShapeGenerator::ShapeResult::Outline)
    {
        Expect(mesh.vertices.empty() && mesh.indices.empty(), "a refused shape left vertices");
        return;
    }
    Expect(mesh.indices.size() % 3 == 0, "indices are not whole triangles");
    for (uint32_t index : mesh.indices)
        Expect(index < mesh.vertices.size(), "a triangle names a vertex that does not exist");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    Vector2 rect{0.0f};
    float units = 0.0f, strokeWidth = 0.0f, shadowWidth = 0.0f;
    int32_t most = 0;
    uint8_t flags = 0;
    if (!in.Read(rect.x) || !in.Read(rect.y) || !in.Read(units) || !in.Read(most) || !in.Read(flags) ||
        !in.Read(strokeWidth) || !in.Read(shadowWidth))
        return 0;
    std::vector<ShapeGenerator::Corner> corners;
    ShapeGenerator::Corner corner;
    uint8_t fraction = 0;
    while (corners.size() < MAX_CORNERS && in.Read(corner.offset.x) && in.Read(corner.offset.y) &&
           in.Read(corner.anchor.x) && in.Read(corner.anchor.y) && in.Read(corner.value) && in.Read(fraction))
    {
        corner.isPercentValue = (fraction & 1) != 0;
        corners.push_back(corner);
    }

    VerticesSettings vertices = VerticesSettings::Custom(units, most);
    vertices.Validate();
    std::vector<ShapeGenerator::Vertex> outline;
    const ShapeGenerator::ShapeResult result =
        ShapeGenerator::CalculateShape(outline, corners, rect, (flags & 1) != 0,
                                       vertices.unitsPerVertexInRounds(), vertices.maxVerticesInRound());
    if (result != ShapeGenerator::ShapeResult::Outline)
        Expect(outline.empty(), "a refused shape has an outline");
    else
    {
        Expect(ShapeGenerator::CheckPolygonIsConvex(corners, rect) == ShapeGenerator::ConvexStatus::Convex,
               "an outline from corners that are not convex and clockwise");
        const size_t bound = corners.size() * (ShapeGenerator::MAX_SEGMENTS_PER_ARC + 1) + 1;
        Expect(outline.size() >= corners.size() && outline.size() <= bound, "outline size out of bounds");
        for (const ShapeGenerator::Vertex& v : outline)
            Expect(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.normal.x) &&
                       std::isfinite(v.normal.y) && std::isfinite(v.deviationRatio),
                   "an outline point is not finite");
    }

    StrokeSettings stroke = StrokeSettings::Colored(Color::Black(), strokeWidth, OutlinePosition::Inside);
    stroke.SetHasStroke((flags & 4) != 0);
    stroke.SetTiling((flags & 1) != 0);
    BodySettings body = BodySettings::DefaultValues();
    body.SetHasBody((flags & 2) != 0);
    ShadowSettings shadow =
        ShadowSettings::Custom(shadowWidth, 3.0f, 30.0f, Color::Black(), {1.0f, OutlinePosition::Outside});
    shadow.SetHasShadow((flags & 8) != 0);
    stroke.Validate();
    shadow.Validate();
    CheckMesh(MeshGenerator::Key(body, stroke, shadow, vertices, corners, rect));
    return 0;
}
