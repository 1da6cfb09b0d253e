/*
 * Builds the closed outline of a clockwise convex polygon. CalculateShape first refuses numbers it
 * cannot compute with, then corner lists that are not convex or run the other way, and then walks
 * the corners, appending a sharp vertex or an arc from AddArc for each.
 * GenerateAdditionalVertexData runs last, since normals, texture coordinates and deviation ratios
 * depend on neighbouring points of the finished list. The functions keep no state between calls;
 * they share the caller's vertex list, which stays empty when the corners are refused.
 */
#include "TarnModules/ProceduralPolygons/ShapeGenerator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace TarnModules::ProceduralPolygons
{
namespace
{
constexpr float RAD_TO_DEG = 57.29578f;
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float HALF_PI = 1.5707963f;

float Length(Vector2 v) noexcept
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A zero vector stays zero instead of becoming not-a-number.
Vector2 Normalized(Vector2 v) noexcept
{
    const float length = Length(v);
    return length > 0.0f ? v / length : Vector2{0.0f};
}

// A quarter turn counter-clockwise: (1, 0) becomes (0, 1). The outline runs clockwise, so the left
// of its direction of travel is the outside.
Vector2 LeftPerpendicular(Vector2 v) noexcept
{
    return {-v.y, v.x};
}

// Interface polygons are at most a few thousand units across; beyond this the outline's
// arithmetic (squared lengths, arc centres) would overflow to infinity.
constexpr float MAX_COORDINATE = 1e6f;

bool InRange(float v) noexcept
{
    return std::abs(v) <= MAX_COORDINATE; // false for not-a-number
}

bool InRange(Vector2 v) noexcept
{
    return InRange(v.x) && InRange(v.y);
}

// Tests the turn at every three successive corners, wrapping round the end. Finding both signs
// means the outline bends both ways. A zero product counts for neither sign, so a corner on a
// straight line or a repeated point does not spoil convexity.
template <class PositionOf> ShapeGenerator::ConvexStatus CheckConvex(size_t count, PositionOf position)
{
    using Status = ShapeGenerator::ConvexStatus;
    if (count <= 2)
        return Status::NonConvex;
    bool anyPositive = false, anyNegative = false;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = ShapeGenerator::CrossProductLength(position(i), position((i + 1) % count),
                                                           position((i + 2) % count));
        anyPositive |= x > 0.0f;
        anyNegative |= x < 0.0f;
        if (anyPositive && anyNegative)
            return Status::NonConvex;
    }
    return anyNegative ? Status::ReversedConvex : Status::Convex;
}

// Only position and colour are known here; the zeros stand until GenerateAdditionalVertexData
// fills them in from the neighbours.
ShapeGenerator::Vertex SharpVertex(Vector2 position, const Color& color)
{
    return {position, Vector2{0.0f}, Vector2{0.0f}, 0.0f, color};
}
} // namespace

// ---- Corner

ShapeGenerator::Corner ShapeGenerator::Corner::Lerp(const Corner& a, const Corner& b, float t) noexcept
{
    t = Engine::Clamp01(t);
    Corner result;
    result.offset = a.offset + (b.offset - a.offset) * t;
    result.anchor = a.anchor + (b.anchor - a.anchor) * t;
    result.color = {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                    a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t};
    if (a.isPercentValue == b.isPercentValue)
    {
        // Both values are of the same kind here, so they blend directly: 10 and 20 at t = 0.25
        // give 12.5.
        result.value = a.value + (b.value - a.value) * t;
        result.isPercentValue = a.isPercentValue;
    }
    else
    {
        // A distance and a fraction cannot be blended: the result is unrounded.
        result.value = 0.0f;
        result.isPercentValue = true;
    }
    // Marks the colour as present, so that a later OnAfterDeserialize does not replace the blend
    // with white.
    result.m_hasColorSerializedData = true;
    return result;
}

void ShapeGenerator::Corner::OnAfterDeserialize() noexcept
{
    if (m_hasColorSerializedData)
        return;
    m_hasColorSerializedData = true;
    color = Color::White();
}

bool ShapeGenerator::Corner::Equals(const Corner& o) const noexcept
{
    // Positions and colours are compared with a tolerance, the rounding value exactly.
    return ApproximatelyEqual(offset, o.offset) && ApproximatelyEqual(anchor, o.anchor) && value == o.value &&
           isPercentValue == o.isPercentValue && ApproximatelyEqual(color, o.color);
}

uint32_t ShapeGenerator::Corner::Hash() const noexcept
{
    // The rotation keeps an offset and an anchor of equal value from cancelling each other out in
    // the exclusive or.
    return HashOf(offset) ^ std::rotl(HashOf(anchor), 5) ^ HashOf(value) ^ HashOf(isPercentValue) ^
           HashOf(color);
}

// ---- Convexity

ShapeGenerator::ConvexStatus ShapeGenerator::CheckPolygonIsConvex(std::span<const Corner> corners,
                                                                  Vector2 rectSize) noexcept
{
    return CheckConvex(corners.size(), [&](size_t i) { return corners[i].GetPosition(rectSize); });
}

ShapeGenerator::ConvexStatus
ShapeGenerator::CheckPolygonIsConvex(std::span<const IPositionHolder* const> positions)
{
    // Each entry is dereferenced without a test, so the list must hold no null pointers.
    return CheckConvex(positions.size(), [&](size_t i) { return positions[i]->position(); });
}

std::string_view ShapeGenerator::Message(ShapeResult result) noexcept
{
    switch (result)
    {
    case ShapeResult::Outline:
        return "";
    case ShapeResult::Empty:
        return "The corners do not make a convex polygon of three or more corners";
    case ShapeResult::WrongOrdering:
        return "Incorrect vertices ordering in convex polygon";
    case ShapeResult::NotANumber:
        return "A corner or the rectangle size is not a finite number within a million units";
    }
    return "";
}

// ---- Outline

ShapeGenerator::ShapeResult ShapeGenerator::CalculateShape(std::vector<Vertex>& vertices,
                                                           std::span<const Corner> corners, Vector2 size,
                                                           bool tiledUv, float unitsPerVertexInRounds,
                                                           int32_t maxVerticesInRound)
{
    vertices.clear();
    // Not-a-number passes the convexity test (its cross products are neither above nor below
    // zero) and would fill the mesh with it, so it is refused first, with numbers too large
    // to compute with.
    if (!InRange(size))
        return ShapeResult::NotANumber;
    for (const Corner& corner : corners)
        if (!InRange(corner.offset) || !InRange(corner.GetPosition(size)) || std::isnan(corner.value) ||
            std::isinf(corner.value))
            return ShapeResult::NotANumber;

    const ConvexStatus status = CheckPolygonIsConvex(corners, size);
    if (status == ConvexStatus::NonConvex)
        return ShapeResult::Empty;
    if (status == ConvexStatus::ReversedConvex)
        return ShapeResult::WrongOrdering;

    const size_t count = corners.size();
    // An arc is full when its tangent takes half of the shorter edge beside it. AddArc is told
    // this about both neighbours, and leaves out its first or last point accordingly.
    bool firstArcFull = false;
    bool previousArcFull = false;
    // The last corner first, then 0, 1, ..., count - 2.
    for (size_t visit = 0; visit < count; ++visit)
    {
        const size_t j = (visit + count - 1) % count;
        const Corner& corner = corners[j];
        const Vector2 p = corner.GetPosition(size);
        const Vector2 a = corners[(j + count - 1) % count].GetPosition(size);
        const Vector2 b = corners[(j + 1) % count].GetPosition(size);
        const Vector2 in = p - a;
        const Vector2 out = b - p;
        const float inLength = Length(in);
        const float outLength = Length(out);

        // The sum of the two edges' outward perpendiculars points out along the corner's bisector,
        // and the minus turns it inward. At the upper left corner of a square, in = (0, 1) and out
        // = (1, 0) give (-1, 1) before scaling, so inward is about (0.71, -0.71).
        const Vector2 inward =
            -Normalized(LeftPerpendicular(Normalized(in)) + LeftPerpendicular(Normalized(out)));
        const float lengths = inLength * outLength;
        // Cosine of the interior angle, taken between the directions from the corner to its two
        // neighbours; hence the reversed sign of out. Rounding can push it just past 1, which acos
        // would turn into not-a-number, so it is clamped below.
        const float dot = lengths > 0.0f ? (in.x * -out.x + in.y * -out.y) / lengths : 0.0f;
        const float angle = lengths < 1e-15f ? 0.0f : std::acos(std::clamp(dot, -1.0f, 1.0f)) * RAD_TO_DEG;

        // Half of the shorter edge is the limit, so the roundings at both ends of an edge cannot
        // overlap. With edges of 100 and 40 it is 20: a fraction of 0.5 gives 10, and a distance
        // of 30 is cut to 20.
        const float largest = 0.5f * std::min(inLength, outLength);
        float tangent = corner.isPercentValue ? corner.value * largest : corner.value;
        tangent = std::min(tangent, largest);
        const float halfAngle = angle * DEG_TO_RAD / 2.0f;
        // Near a half angle of 90 degrees the cosine below approaches zero and the arc's centre
        // would run off towards infinity.
        if (std::abs(halfAngle - HALF_PI) <= 0.001f)
            tangent = 0.0f; // the corner lies on a straight line

        bool full = false;
        if (tangent <= 0.0f)
            vertices.push_back(SharpVertex(p, corner.color));
        else
        {
            full = largest <= tangent;
            // The centre lies on the bisector where the circle touches both edges at the tangent
            // length. For a right angle and a tangent of 10 it is 10 / cos 45 = 14.14 from the
            // corner, and the radius is 10 * tan 45 = 10.
            const Vector2 centre = p + inward * (tangent / std::cos(halfAngle));
            AddArc(vertices, angle * DEG_TO_RAD, inward, centre, tangent * std::tan(halfAngle),
                   visit > 0 && previousArcFull, visit + 1 == count && firstArcFull, unitsPerVertexInRounds,
                   maxVerticesInRound, corner.color);
        }
        // The corner visited last is followed on the outline by the one visited first, so the
        // first result is kept until then.
        if (visit == 0)
            firstArcFull = full;
        previousArcFull = full;
    }
    GenerateAdditionalVertexData(vertices, size, tiledUv);
    return ShapeResult::Outline;
}

void ShapeGenerator::AddArc(std::vector<Vertex>& vertices, float vertexAngle, Vector2 normal,
                            Vector2 position, float radius, bool previousArkIsFull, bool nextArkIsFull,
                            float unitsPerVertexInRounds, int32_t maxVerticesInRound, const Color& color)
{
    // The arc turns by what the interior angle lacks to a straight line: 90 degrees at a square's
    // corner, 120 at an equilateral triangle's.
    const float sweep = 180.0f - vertexAngle * RAD_TO_DEG;
    const int32_t maximum = std::clamp(maxVerticesInRound, 1, MAX_SEGMENTS_PER_ARC);
    int32_t segments = maximum;
    // The segment count follows the arc's length: radius 10 over 90 degrees is 15.7 units long, so
    // one unit per vertex asks for 16 segments. Zero or a negative spacing uses the maximum for
    // every arc.
    if (unitsPerVertexInRounds > 0.0f)
    {
        // Rounded half to even, as the default floating-point rounding does.
        const double wanted =
            std::nearbyint(static_cast<double>(sweep) * DEG_TO_RAD * radius / unitsPerVertexInRounds);
        // The range is tested before the cast, because converting a double too large for int32_t
        // is undefined.
        if (!(wanted >= 4.0)) // not-a-number too
            segments = 4;
        else if (wanted > maximum)
            segments = maximum;
        else
            segments = static_cast<int32_t>(wanted);
    }

    // Adding 180 degrees turns the inward direction outward. The arc starts half a sweep before it
    // and steps clockwise: for the upper left corner of a square, outward is 135 degrees and the
    // points run from 180 to 90.
    const float outwardDegrees = std::atan2(normal.y, normal.x) * RAD_TO_DEG + 180.0f;
    const float startRadians = (outwardDegrees + sweep / 2.0f) * DEG_TO_RAD;
    const float stepRadians = -sweep / static_cast<float>(segments) * DEG_TO_RAD;
    const int first = previousArkIsFull ? 1 : 0;
    const int last = nextArkIsFull ? segments - 1 : segments;
    for (int i = first; i <= last; ++i)
    {
        const float angle = startRadians + stepRadians * static_cast<float>(i);
        vertices.push_back(SharpVertex(position + radius * Vector2{std::cos(angle), std::sin(angle)}, color));
    }
}

void ShapeGenerator::GenerateAdditionalVertexData(std::vector<Vertex>& vertices, Vector2 size, bool tiledUv)
{
    const int n = static_cast<int>(vertices.size());
    if (n < 1)
        return;
    // The closing edge, from the last vertex to the first, leads into vertex 0.
    Vector2 incoming = Normalized(vertices[0].position - vertices[n - 1].position);
    float uvScale = 1.0f;
    if (tiledUv)
        if (const float length = GetLength(vertices, n); length > 0.0f)
            uvScale = 1.0f / length;
    float travelled = 0.0f;
    for (int cur = 0; cur < n; ++cur)
    {
        const int next = (cur + 1) % n;
        Vertex& v = vertices[cur];
        Vector2 e = v.position - vertices[next].position; // the outgoing direction, reversed
        const float length = Length(e);
        if (length > 0.0f)
            e /= length;
        // Incoming direction minus outgoing direction points out of a convex corner. On a straight
        // run the two cancel, and the outgoing edge's left perpendicular serves instead.
        const Vector2 sum = incoming + e;
        const float sumSquared = sum.x * sum.x + sum.y * sum.y;
        if (sumSquared > std::numeric_limits<float>::denorm_min())
            v.normal = sum / std::sqrt(sumSquared);
        else
            v.normal = LeftPerpendicular(Normalized(vertices[next].position - v.position));
        // Tiled u is the share of the perimeter covered so far: a square gives 0, 0.25, 0.5 and
        // 0.75. Otherwise the rectangle maps to 0 to 1, and a side of zero length gives 0.5
        // instead of a division by zero.
        if (tiledUv)
            v.uv = {uvScale * travelled, 0.0f};
        else
            v.uv = {size.x != 0.0f ? v.position.x / size.x + 0.5f : 0.5f,
                    size.y != 0.0f ? v.position.y / size.y + 0.5f : 0.5f};
        // One minus the size of the cosine of the turn: a turn of 45 degrees gives about 0.29.
        v.deviationRatio = 1.0f - std::abs(incoming.x * e.x + incoming.y * e.y);
        incoming = -e;
        travelled += length;
    }
    if (tiledUv)
    {
        // The first vertex cannot hold both u = 0 and u = 1. Without this copy the closing edge
        // would run back from its last u to 0.
        Vertex seam = vertices[0];
        seam.uv.x = 1.0f;
        vertices.push_back(seam);
    }
}

float ShapeGenerator::GetLength(std::span<const Vertex> vertices, int count) noexcept
{
    // With a count of zero the loop, and so the modulo by count, is not reached and the length is
    // 0.
    count = std::min(count, static_cast<int>(vertices.size()));
    float length = 0.0f;
    for (int i = 0; i < count; ++i)
        length += Length(vertices[i].position - vertices[(i + count - 1) % count].position);
    return length;
}

} // namespace TarnModules::ProceduralPolygons
