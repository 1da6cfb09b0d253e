#pragma once
// Builds the triangle mesh of a procedural polygon: concentric rings of vertices offset from
// its outline along the outline normals, filled as a fan (the innermost ring) or as bands
// between two rings; shadow first, then body, then stroke. Finished meshes live in one
// process-wide cache so that identical polygons share one mesh; buffers of meshes nobody uses
// go to a pool and are cleared, not reallocated, for the next new mesh. Main thread only.

#include "Engine/UI/VertexHelper.h"
#include "TarnModules/ProceduralPolygons/PolygonSettings.h"
#include "TarnModules/ProceduralPolygons/ShapeGenerator.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace TarnModules::ProceduralPolygons
{

class ProceduralPolygon;

// A mesh under construction: interface vertices and three indices per triangle.
class CustomVertexHelper
{
public:
    std::vector<Engine::UIVertex> vertices;
    std::vector<uint32_t> indices;

    void AddVert(const Engine::Vector3& position, Engine::Color32 color, Vector2 uv0)
    {
        vertices.push_back({position, color, Engine::Vector4{uv0.x, uv0.y, 0.0f, 0.0f}});
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    void Clear() noexcept
    {
        vertices.clear();
        indices.clear();
    }
};

class MeshGenerator
{
public:
    // Everything that decides a mesh. Parts that are not drawn are stored normalized, so keys
    // differing only in hidden values are equal.
    class Key
    {
    public:
        BodySettings body;
        StrokeSettings stroke;
        ShadowSettings shadow;
        VerticesSettings vertices;
        ShapeGenerator::CornerList corners;
        Vector2 size{0.0f};

        Key() = default;
        Key(const BodySettings& body, const StrokeSettings& stroke, const ShadowSettings& shadow,
            const VerticesSettings& vertices, std::span<const ShapeGenerator::Corner> corners, Vector2 size);
        // Refills this key in place: the corner list keeps its capacity, so a polygon that
        // rebuilds its key each time it is asked for its mesh allocates nothing.
        void Assign(const BodySettings& body, const StrokeSettings& stroke, const ShadowSettings& shadow,
                    const VerticesSettings& vertices, std::span<const ShapeGenerator::Corner> corners,
                    Vector2 size);

        [[nodiscard]] uint32_t HashCode() const noexcept { return m_hashCode; }
        [[nodiscard]] int32_t CornersLength() const noexcept { return m_cornersLength; }
        [[nodiscard]] bool strokeConnectedToBody() const noexcept
        {
            return body.m_hasBody && stroke.m_hasStroke;
        }

    private:
        int32_t m_cornersLength = 0;
        uint32_t m_hashCode = 0; // computed once, when the key is made
    };

    struct EqualityComparer
    {
        [[nodiscard]] size_t operator()(const Key& key) const noexcept { return key.HashCode(); }
        [[nodiscard]] bool operator()(const Key& x, const Key& y) const noexcept { return IsEquals(x, y); }
        // Cheapest tests first: the hash, the size, the corner count, then the records.
        [[nodiscard]] static bool IsEquals(const Key& x, const Key& y) noexcept;
    };

    // Distances from the outline along its normals, positive outward.
    struct RingOffsets
    {
        float body = 0.0f;
        float bodyAntialiasing = 0.0f;
        float strokeInnerAntialiasing = 0.0f;
        float strokeInner = 0.0f;
        float strokeOuter = 0.0f;
        float strokeOuterAntialiasing = 0.0f;
    };

    struct CachedData
    {
        CustomVertexHelper vertexHelper;
        std::vector<const ProceduralPolygon*> owners; // identities only, never dereferenced
        float lastUsedTime = 0.0f;                    // unscaled seconds of the last request
    };

    // The mesh for `key`, or null with `error` set when the corners cannot make one (the
    // data taken for it goes back to the pool). `previousKey` is released first when it
    // differs from `key`.
    [[nodiscard]] static const CustomVertexHelper*
    AddMesh(const ProceduralPolygon& owner, const Key* previousKey, const Key& key, std::string_view& error);
    // Releases the owner's use of the mesh for `key`.
    static void RemoveMesh(const ProceduralPolygon& owner, const Key& key);

    // Builds the mesh for `key` into an empty helper.
    static ShapeGenerator::ShapeResult FillMesh(const Key& key, CustomVertexHelper& vertexHelper);
    // The outline of `key` in the shared list.
    static ShapeGenerator::ShapeResult GetShape(const Key& key,
                                                std::span<const ShapeGenerator::Vertex>& shape);
    [[nodiscard]] static RingOffsets CalculateRingOffsets(const Key& key) noexcept;

    // Adds one ring; colours the vertices with `colorMultiplier`, times the outline's vertex
    // colours when `useVertexColor`. Returns the ring's index and advances `currentRing`.
    static int AddRing(CustomVertexHelper& vertexHelper, std::span<const ShapeGenerator::Vertex> shape,
                       int verticesCount, float offset, Vector2 moveOffset, const Color& colorMultiplier,
                       bool useVertexColor, int& currentRing);
    // Adds one ring of one colour with texture coordinates transformed by `uvTransformation`.
    static int AddRing(CustomVertexHelper& vertexHelper, std::span<const ShapeGenerator::Vertex> shape,
                       int verticesCount, float offset, Vector2 moveOffset,
                       const Engine::Matrix4& uvTransformation, const Color& color, int& currentRing);
    static void FillCircle(CustomVertexHelper& vertexHelper, int ringIndex, int verticesCount);
    static void FillRing(CustomVertexHelper& vertexHelper, int verticesCount, int firstLayer,
                         int secondLayer);

    [[nodiscard]] static Color Transparent(const Color& color) noexcept { return color.WithAlpha(0.0f); }
    [[nodiscard]] static float PositionToCenter(OutlinePosition position) noexcept
    {
        return PositionFactor(position);
    }

    // What the cache holds now, for tools and tests.
    struct CacheState
    {
        size_t entries = 0;
        size_t pooled = 0;
    };
    [[nodiscard]] static CacheState State() noexcept;
    // Owners of the entry for `key` (0 when there is none).
    [[nodiscard]] static size_t OwnerCount(const Key& key);
    // Drops every entry and the pool (tests start from an empty cache).
    static void ClearCache();

    static constexpr size_t m_maxCacheSize = 20;
    static constexpr size_t m_maxHelperCacheSize = 20;
};

} // namespace TarnModules::ProceduralPolygons
