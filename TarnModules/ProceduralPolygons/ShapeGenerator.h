#pragma once
// Turns a polygon's corner list and its rectangle size into a closed outline: each rounded
// corner becomes an arc of segments, and every outline vertex carries an outward normal, a
// texture coordinate and a deviation ratio that the mesh generator offsets rings along.
// Only convex polygons whose corners run clockwise (x right, y up) have an outline.
// Coordinates are local units relative to the centre of the polygon's rectangle.

#include "Engine/Core/BlockPool.h"
#include "TarnModules/ProceduralPolygons/PolygonSettings.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace TarnModules::ProceduralPolygons
{

class ShapeGenerator
{
public:
    struct Corner
    {
        Vector2 offset{0.0f};        // local units from the anchor point
        Vector2 anchor{0.0f};        // inside the rectangle: (0, 0) lower left, (1, 1) upper right
        float value = 0.0f;          // tangent length of the rounding (local units or a fraction)
        bool isPercentValue = false; // `value` is a fraction of the largest tangent (above 1 acts as 1)
        Color color = Color::White();
        bool m_hasColorSerializedData = true; // stored corners without a colour read as white

        [[nodiscard]] Vector2 GetPosition(Vector2 rectSize) const noexcept
        {
            return offset + rectSize * (anchor - Vector2{0.5f});
        }
        void SetPosition(Vector2 rectSize, Vector2 position) noexcept
        {
            offset = position - rectSize * (anchor - Vector2{0.5f});
        }
        [[nodiscard]] static Corner Create(Vector2 offset, Vector2 anchor, float value, bool isPercentValue,
                                           const Color& color) noexcept
        {
            return {offset, anchor, value, isPercentValue, color, true};
        }
        [[nodiscard]] static Corner Lerp(const Corner& a, const Corner& b, float t) noexcept;
        // After reading stored data: a record that carried no colour becomes white.
        void OnAfterDeserialize() noexcept;

        [[nodiscard]] bool Equals(const Corner& other) const noexcept;
        friend bool operator==(const Corner& a, const Corner& b) noexcept { return a.Equals(b); }
        [[nodiscard]] uint32_t Hash() const noexcept;
    };
    // A polygon's corners, in the block pool: polygons come and go with the ships' labels.
    using CornerList = std::vector<Corner, Engine::PoolAllocator<Corner>>;

    struct Vertex
    {
        Vector2 position{0.0f};
        Vector2 normal{0.0f}; // outward, unit length once the per-vertex data is generated
        Vector2 uv{0.0f};
        float deviationRatio = 0.0f; // 0 where the outline runs straight, 1 at a right angle
        Color color = Color::White();
    };

    enum class ConvexStatus
    {
        NonConvex = 0,
        Convex = 1,
        ReversedConvex = 2,
    };

    class IPositionHolder
    {
    public:
        virtual ~IPositionHolder() = default;
        [[nodiscard]] virtual Vector2 position() const = 0;
    };

    // What CalculateShape made of the corners.
    enum class ShapeResult
    {
        Outline,       // the outline was built
        Empty,         // not convex, or fewer than three corners: nothing to draw
        WrongOrdering, // the corners run counter-clockwise
        NotANumber,    // a corner or the size holds a value that is no finite number
    };
    [[nodiscard]] static std::string_view Message(ShapeResult result) noexcept;

    // Fills `vertices` (cleared first); allocates nothing beyond growing that list.
    static ShapeResult CalculateShape(std::vector<Vertex>& vertices, std::span<const Corner> corners,
                                      Vector2 size, bool tiledUv, float unitsPerVertexInRounds,
                                      int32_t maxVerticesInRound);

    [[nodiscard]] static ConvexStatus CheckPolygonIsConvex(std::span<const Corner> corners,
                                                           Vector2 rectSize) noexcept;
    [[nodiscard]] static ConvexStatus CheckPolygonIsConvex(std::span<const IPositionHolder* const> positions);

    // (a - b) x (c - b): positive for a clockwise turn with y up.
    [[nodiscard]] static float CrossProductLength(Vector2 a, Vector2 b, Vector2 c) noexcept
    {
        return (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x);
    }

    // Appends the points of one corner's arc. `vertexAngle` is the interior angle in radians,
    // `normal` the inward unit direction, `position` the arc's centre.
    static void AddArc(std::vector<Vertex>& vertices, float vertexAngle, Vector2 normal, Vector2 position,
                       float radius, bool previousArkIsFull, bool nextArkIsFull, float unitsPerVertexInRounds,
                       int32_t maxVerticesInRound, const Color& color);

    // Sets normals, texture coordinates and deviation ratios in place; with `tiledUv` appends
    // a seam vertex repeating the first with u = 1.
    static void GenerateAdditionalVertexData(std::vector<Vertex>& vertices, Vector2 size, bool tiledUv);

    // Closed perimeter of the first `count` vertices.
    [[nodiscard]] static float GetLength(std::span<const Vertex> vertices, int count) noexcept;

    // Segments one arc may have whatever its settings ask: a guard against settings that
    // would build millions of vertices.
    static constexpr int32_t MAX_SEGMENTS_PER_ARC = 1024;
};

} // namespace TarnModules::ProceduralPolygons
