/*
 * Builds meshes of a square from body, stroke and shadow settings and checks their geometry,
 * colours and texture coordinates. All settings go into a key, which FillMesh turns into rings of
 * vertices joined by bands of triangles; the offset of a ring says how far it lies outside the
 * outline, negative meaning inside. The tests read vertices by position, so they depend on the
 * order in which the rings are built. The last test covers the keys alone, where settings of a
 * part that is not drawn must make no difference.
 */
#include "TarnModules/ProceduralPolygons/MeshGenerator.h"

#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace TarnModules::ProceduralPolygons;
using Key = MeshGenerator::Key;

// Gives a 100 by 100 square with default corners unless told otherwise, so a test names only the
// parts it is about. The square's edges are 50 from the centre.
Key MakeKey(const BodySettings& body, const StrokeSettings& stroke, const ShadowSettings& shadow = {},
            Vector2 size = {100, 100},
            std::vector<ShapeGenerator::Corner> corners = ProceduralPolygon::defaultCorners())
{
    return Key(body, stroke, shadow, VerticesSettings::DefaultValues(), corners, size);
}

// Distance from the centre of the ring starting at `vertex` along the x axis (the square's
// rings have their vertices on the diagonals, widened by sqrt(2) at the right angles).
float RingHalfWidth(const CustomVertexHelper& mesh, int vertex)
{
    return std::abs(mesh.vertices[vertex].position.x);
}

TEST(MeshGenerator, RingOffsetsPlaceBodyStrokeAndTheirFades)
{
    const struct
    {
        const char* name;
        BodySettings body;
        StrokeSettings stroke;
        MeshGenerator::RingOffsets wanted;
    } cases[] = {
        {"body and default stroke",
         BodySettings::DefaultValues(),
         StrokeSettings::DefaultValues(),
         {-3.0f, -2.0f, -2.0f, -2.0f, -0.5f, 0.5f}},
        {"body alone, fade outside",
         BodySettings::DefaultValues(),
         StrokeSettings::WithoutStroke(),
         {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"stroke alone",
         BodySettings::WithoutBody(),
         StrokeSettings::DefaultValues(),
         {-3.0f, -3.0f, -3.5f, -2.5f, -0.5f, 0.5f}}, // a hidden body keys as zero
        {"body alone, fade across",
         BodySettings::Custom(Color::White(), {2, OutlinePosition::Center}),
         StrokeSettings::WithoutStroke(),
         {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeshGenerator::RingOffsets r = MeshGenerator::CalculateRingOffsets(MakeKey(c.body, c.stroke));
        EXPECT_FLOAT_EQ(r.body, c.wanted.body);
        EXPECT_FLOAT_EQ(r.bodyAntialiasing, c.wanted.bodyAntialiasing);
        EXPECT_FLOAT_EQ(r.strokeInner, c.wanted.strokeInner);
        EXPECT_FLOAT_EQ(r.strokeOuter, c.wanted.strokeOuter);
        EXPECT_FLOAT_EQ(r.strokeOuterAntialiasing, c.wanted.strokeOuterAntialiasing);
        // With a body under it the stroke begins at the body's fade ring and gets no inner fade
        // ring of its own, so that offset is compared only when there is no body.
        if (!c.body.hasBody())
        {
            EXPECT_FLOAT_EQ(r.strokeInnerAntialiasing, c.wanted.strokeInnerAntialiasing);
        }
    }
}

// The counts follow from the rings. Each ring has 4 vertices, each band between two rings 4 * 2 =
// 8 triangles, and a filled square 2. The default polygon has 4 rings, so 16 vertices, and 2 + 3 *
// 8 = 26 triangles; the shadow adds 2 rings, 8 vertices and 2 + 8 = 10 triangles.
TEST(MeshGenerator, MeshesHaveTheirRingsAndBands)
{
    const struct
    {
        const char* name;
        BodySettings body;
        StrokeSettings stroke;
        ShadowSettings shadow;
        size_t vertices;
        size_t triangles;
        // The shadow's rings come first, as it lies beneath the rest. For the stroke alone the two
        // solid rings come before the two fade rings.
        std::vector<float> ringOffsets; // outward offset of each ring, in build order
    } cases[] = {
        {"default polygon",
         BodySettings::DefaultValues(),
         StrokeSettings::DefaultValues(),
         {},
         16,
         26,
         {-3.0f, -2.0f, -0.5f, 0.5f}},
        {"body only",
         BodySettings::DefaultValues(),
         StrokeSettings::WithoutStroke(),
         {},
         8,
         10,
         {0.0f, 1.0f}},
        {"stroke only",
         BodySettings::WithoutBody(),
         StrokeSettings::DefaultValues(),
         {},
         16,
         24,
         {-2.5f, -0.5f, -3.5f, 0.5f}},
        {"shadow under the default polygon",
         BodySettings::DefaultValues(),
         StrokeSettings::DefaultValues(),
         ShadowSettings::Custom(5, 0, 0, Color::Black(), {1, OutlinePosition::Outside}),
         24,
         36,
         {5.0f, 6.0f, -3.0f, -2.0f, -0.5f, 0.5f}},
        {"nothing drawn", BodySettings::WithoutBody(), StrokeSettings::WithoutStroke(), {}, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomVertexHelper mesh;
        // Drawing nothing is not an error: the result is still Outline, with an empty mesh.
        ASSERT_EQ(MeshGenerator::FillMesh(MakeKey(c.body, c.stroke, c.shadow), mesh),
                  ShapeGenerator::ShapeResult::Outline);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.indices.size(), 3 * c.triangles);
        // Ring n starts at vertex 4 * n. In the default polygon ring 0 has offset -3, so its first
        // vertex lies at 47.
        for (size_t ring = 0; ring < c.ringOffsets.size(); ++ring)
            EXPECT_NEAR(RingHalfWidth(mesh, static_cast<int>(ring * 4)), 50.0f + c.ringOffsets[ring], 1e-4f)
                << "ring " << ring;
        // An index past the last vertex would make the renderer read outside the vertex data.
        for (uint32_t index : mesh.indices)
            EXPECT_LT(index, mesh.vertices.size());
    }
}

TEST(MeshGenerator, FadeRingsAreTransparentAndTheBodyTakesCornerColours)
{
    std::vector<ShapeGenerator::Corner> corners = ProceduralPolygon::defaultCorners();
    // Changing a single corner shows that the colour is applied to its own vertex and not to the
    // whole body.
    corners[3].color = {1, 0, 0, 1}; // lower right, the first outline vertex
    CustomVertexHelper mesh;
    const Key key = MakeKey(BodySettings::Colored({0.5f, 1, 1, 1}), StrokeSettings::WithoutStroke(), {},
                            {100, 100}, corners);
    ASSERT_EQ(MeshGenerator::FillMesh(key, mesh), ShapeGenerator::ShapeResult::Outline);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    // The body and corner colours are multiplied channel by channel: (0.5, 1, 1) times (1, 0, 0)
    // gives (0.5, 0, 0). The next vertex keeps the plain body colour.
    EXPECT_EQ(mesh.vertices[0].color, Engine::Color32::From({0.5f, 0, 0, 1}));
    EXPECT_EQ(mesh.vertices[1].color, Engine::Color32::From({0.5f, 1, 1, 1}));
    // Vertices 4 to 7 are the outer fade ring. Zero alpha there lets the edge blend from solid to
    // nothing.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(mesh.vertices[i].color.a, 0);
}

// The shadow has no spread, a distance of 5 and an angle of 90 degrees, which points up. Without a
// fade it is a single ring of 4 vertices.
TEST(MeshGenerator, ShadowMovesAlongItsAngle)
{
    CustomVertexHelper mesh;
    const Key key = MakeKey(BodySettings::WithoutBody(), StrokeSettings::WithoutStroke(),
                            ShadowSettings::Custom(0, 5, 90, Color::Black(), LineWidth::WithoutLine()));
    ASSERT_EQ(MeshGenerator::FillMesh(key, mesh), ShapeGenerator::ShapeResult::Outline);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The first outline vertex is the lower right corner (50, -50): 5 units up.
    EXPECT_NEAR(mesh.vertices[0].position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(mesh.vertices[0].position.y, -45.0f, 1e-4f);
}

TEST(MeshGenerator, StrokeTilingMapsUAlongAndVAcrossTheStroke)
{
    StrokeSettings stroke = StrokeSettings::DefaultValues();
    // With no fade the stroke has just its inner and outer ring, which keeps the vertex positions
    // below easy to follow.
    stroke.SetAntialiasingWidth(0);
    // Scale (2, 1) and offset (0.25, 0), not rotated. The scale is applied before the offset, so u
    // 0.25 becomes 2 * 0.25 + 0.25 = 0.75.
    stroke.SetTilingSettings(StrokeTilingSettings::Custom({2, 1}, {0.25f, 0}, false));
    CustomVertexHelper mesh;
    ASSERT_EQ(MeshGenerator::FillMesh(MakeKey(BodySettings::WithoutBody(), stroke), mesh),
              ShapeGenerator::ShapeResult::Outline);
    ASSERT_EQ(mesh.vertices.size(), 10u);                          // two rings of the 4 corners and the seam
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv0.x, 0.25f);                // u 0, scaled, offset
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv0.y, 0.0f);                 // inner ring
    EXPECT_FLOAT_EQ(mesh.vertices[5].uv0.y, 1.0f);                 // outer ring
    EXPECT_FLOAT_EQ(mesh.vertices[4].uv0.x, 2.0f * 1.0f + 0.25f);  // seam: u 1
    EXPECT_FLOAT_EQ(mesh.vertices[1].uv0.x, 2.0f * 0.25f + 0.25f); // a quarter of the way round

    stroke.SetTilingRotate(true);
    CustomVertexHelper turned;
    ASSERT_EQ(MeshGenerator::FillMesh(MakeKey(BodySettings::WithoutBody(), stroke), turned),
              ShapeGenerator::ShapeResult::Outline);
    // (u, v) -> (-v, u) after scale and offset.
    EXPECT_NEAR(turned.vertices[1].uv0.x, 0.0f, 1e-6f);
    // Vertex 1 had (0.75, 0) before the turn, so it now has (0, 0.75).
    EXPECT_NEAR(turned.vertices[1].uv0.y, 0.75f, 1e-6f);
    // Vertex 6 is the same corner on the outer ring, as each ring has 5 vertices. Its v is 1,
    // which the turn makes -1 in x.
    EXPECT_NEAR(turned.vertices[6].uv0.x, -1.0f, 1e-6f);
}

// Equal keys have to mean equal meshes and the other way round, so colours of a hidden part are
// left out and each visible setting counts.
TEST(MeshGenerator, KeysCompareHiddenPartsAsEqualAndDifferOnEveryVisibleChange)
{
    StrokeSettings hiddenRed = StrokeSettings::WithoutStroke();
    hiddenRed.SetColor({1, 0, 0, 1});
    const Key a = MakeKey(BodySettings::DefaultValues(), StrokeSettings::WithoutStroke());
    const Key b = MakeKey(BodySettings::DefaultValues(), hiddenRed);
    EXPECT_TRUE(MeshGenerator::EqualityComparer::IsEquals(a, b));
    // Keys that compare equal must also hash equally, or a hash table would not find one by the
    // other.
    EXPECT_EQ(a.HashCode(), b.HashCode());
    EXPECT_FALSE(a.strokeConnectedToBody());

    std::vector<ShapeGenerator::Corner> moved = ProceduralPolygon::defaultCorners();
    moved[2].offset.x = 1;
    // Each key differs from the first in one part alone: stroke, body colour, height, the offset
    // of one corner, or shadow. A part left out of the comparison would therefore show up here.
    const Key differing[] = {
        MakeKey(BodySettings::DefaultValues(), StrokeSettings::DefaultValues()),
        MakeKey(BodySettings::Colored({1, 0, 0, 1}), StrokeSettings::WithoutStroke()),
        MakeKey(BodySettings::DefaultValues(), StrokeSettings::WithoutStroke(), {}, {100, 101}),
        MakeKey(BodySettings::DefaultValues(), StrokeSettings::WithoutStroke(), {}, {100, 100}, moved),
        MakeKey(BodySettings::DefaultValues(), StrokeSettings::WithoutStroke(),
                ShadowSettings::Custom(1, 1, 1, Color::Black(), {})),
    };
    for (const Key& other : differing)
        EXPECT_FALSE(MeshGenerator::EqualityComparer::IsEquals(a, other));
}

} // namespace
