/*
 * Turns a polygon key into a triangle mesh and shares the result between polygons with equal keys.
 * AddMesh releases the owner's previous mesh, makes room, then either joins an existing entry or
 * has FillMesh build one in a pooled buffer. FillMesh computes the outline once, and the shadow,
 * body and stroke passes add offset copies of it as rings, passing one ring counter along.
 * Triangle indices are derived from ring numbers, so each ring must have exactly as many vertices
 * as the outline. An entry lives until its last owner releases it, or until it is evicted or the
 * cache is cleared.
 */
#include "TarnModules/ProceduralPolygons/MeshGenerator.h"

#include "Engine/Core/Time.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace TarnModules::ProceduralPolygons
{
namespace
{
using Corner = ShapeGenerator::Corner;
using ShapeVertex = ShapeGenerator::Vertex;

constexpr float RIGHT_ANGLE_WIDENING = 0.41421354f; // sqrt(2) - 1: keeps band widths at right angles
constexpr float DEG_TO_RAD = 0.017453292f;

// EqualityComparer appears twice in the map type because it serves as both the hash and the
// equality test.
struct Cache
{
    std::unordered_map<MeshGenerator::Key, std::unique_ptr<MeshGenerator::CachedData>,
                       MeshGenerator::EqualityComparer, MeshGenerator::EqualityComparer>
        entries;
    std::deque<std::unique_ptr<MeshGenerator::CachedData>> unused; // oldest first
    std::vector<ShapeVertex> shape;                                // every outline is computed here
};

Cache& TheCache()
{
    // Constructed on the first call, so it does not depend on the initialization order of other
    // static objects.
    static Cache cache;
    return cache;
}

Color Multiply(const Color& a, const Color& b) noexcept
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A deviationRatio of 0 leaves the offset as it is; a ratio of 1 stretches an offset of 10 to
// about 14.14, the diagonal of a 10 by 10 square.
Engine::Vector3 RingPosition(const ShapeVertex& v, float offset, Vector2 moveOffset) noexcept
{
    const Vector2 p =
        moveOffset + v.position + offset * v.normal * (1.0f + RIGHT_ANGLE_WIDENING * v.deviationRatio);
    return {p.x, p.y, 0.0f};
}

// Takes ownership either way: when the pool is full, the data is destroyed on return.
void AddUnusedDataToCache(std::unique_ptr<MeshGenerator::CachedData> data)
{
    Cache& cache = TheCache();
    if (cache.unused.size() <= MeshGenerator::m_maxHelperCacheSize)
        cache.unused.push_back(std::move(data));
}

// Contents are cleared here and not when the data enters the pool, so pooled data may still hold
// an old mesh. lastUsedTime stays stale until AddOwner sets it.
std::unique_ptr<MeshGenerator::CachedData> GetData()
{
    Cache& cache = TheCache();
    if (cache.unused.empty())
        return std::make_unique<MeshGenerator::CachedData>();
    std::unique_ptr<MeshGenerator::CachedData> data = std::move(cache.unused.front());
    cache.unused.pop_front();
    data->vertexHelper.Clear();
    data->owners.clear();
    return data;
}

// Ends one owner's use of an entry. The entry leaves the map only with its last owner, so an entry
// in the map always has at least one.
void RemoveUnusedFromCache(const ProceduralPolygon& owner, const MeshGenerator::Key& key)
{
    Cache& cache = TheCache();
    const auto found = cache.entries.find(key);
    if (found == cache.entries.end())
        return;
    auto& owners = found->second->owners;
    const auto self = std::find(owners.begin(), owners.end(), &owner);
    if (self == owners.end())
        return; // an entry made after this owner's was evicted: not its to release
    owners.erase(self);
    if (!owners.empty())
        return;
    // Moved out before the erase, which would otherwise destroy the buffers along with the entry.
    std::unique_ptr<MeshGenerator::CachedData> data = std::move(found->second);
    cache.entries.erase(found);
    AddUnusedDataToCache(std::move(data));
}

// Drops the entry with the fewest owners, the least recently used among equals; its owners
// keep the copy they already handed to the interface.
void RemoveOutdatedMesh()
{
    Cache& cache = TheCache();
    auto chosen = cache.entries.end();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
    {
        if (chosen == cache.entries.end())
        {
            chosen = it;
            continue;
        }
        const auto& a = *it->second;
        const auto& b = *chosen->second;
        // An entry with one owner goes before an entry with two, even if it was used later; time
        // only decides between equal owner counts.
        if (a.owners.size() < b.owners.size() ||
            (a.owners.size() == b.owners.size() && a.lastUsedTime <= b.lastUsedTime))
            chosen = it;
    }
    // Evicted data is destroyed, not pooled, so pointers that AddMesh returned for it become
    // invalid.
    if (chosen != cache.entries.end())
        cache.entries.erase(chosen);
}

// Each owner is listed once however often it asks, so a single release is enough. The time is
// renewed on every request, also for an owner already listed.
void AddOwner(MeshGenerator::CachedData& data, const ProceduralPolygon& owner)
{
    if (std::find(data.owners.begin(), data.owners.end(), &owner) == data.owners.end())
        data.owners.push_back(&owner);
    data.lastUsedTime = Engine::Time::UnscaledTime();
}

// The shadow is a filled copy of the outline, widened by m_width and shifted by the polar offset:
// an offset of 4 at 90 degrees moves it by about (0, 4). It takes its own colour only, not the
// corner colours.
void FillShadow(const MeshGenerator::Key& key, std::span<const ShapeVertex> shape, CustomVertexHelper& vh,
                int& ring)
{
    const ShadowSettings& s = key.shadow;
    if (!s.m_hasShadow)
        return;
    const int count = static_cast<int>(shape.size());
    const float aw = s.m_antialiasing.m_width;
    // The fade is centred on f + m_width. With a position factor of 0, a shadow width of 5 and a
    // fade width of 2, the solid part ends at 4 and the fade at 6.
    const float f = PositionFactor(s.m_antialiasing.m_position) * aw;
    const float a = aw / 2.0f;
    const float radians = s.m_angle * DEG_TO_RAD;
    const Vector2 move = s.m_offset * Vector2{std::cos(radians), std::sin(radians)};
    const int solid =
        MeshGenerator::AddRing(vh, shape, count, f - a + s.m_width, move, s.m_color, false, ring);
    MeshGenerator::FillCircle(vh, solid, count);
    if (aw > 0.0f)
    {
        const int fade = MeshGenerator::AddRing(vh, shape, count, f + a + s.m_width, move,
                                                MeshGenerator::Transparent(s.m_color), false, ring);
        MeshGenerator::FillRing(vh, count, solid, fade);
    }
}

// Returns the body ring's index, or -1 when the body is not drawn.
int FillBody(const MeshGenerator::Key& key, const MeshGenerator::RingOffsets& offsets,
             std::span<const ShapeVertex> shape, CustomVertexHelper& vh, int& ring)
{
    const BodySettings& b = key.body;
    if (!b.m_hasBody)
        return -1;
    const int count = static_cast<int>(shape.size());
    const int body =
        MeshGenerator::AddRing(vh, shape, count, offsets.body, Vector2{0.0f}, b.m_color, true, ring);
    MeshGenerator::FillCircle(vh, body, count);
    // With a stroke the body gets no fade of its own: FillStroke joins the returned body ring
    // directly to the stroke's inner ring.
    if (b.m_antialiasing.m_width > 0.0f && !key.stroke.m_hasStroke)
    {
        const int fade = MeshGenerator::AddRing(vh, shape, count, offsets.bodyAntialiasing, Vector2{0.0f},
                                                MeshGenerator::Transparent(b.m_color), true, ring);
        MeshGenerator::FillRing(vh, count, body, fade);
    }
    return body;
}

// Builds the texture transforms for the two edges of the stroke. The products apply from right to
// left: scale, then offset, then turn.
void StrokeTransforms(const StrokeSettings& s, Engine::Matrix4& inner, Engine::Matrix4& outer)
{
    const StrokeTilingSettings& t = s.m_tiling;
    Engine::Matrix4 turn{1.0f};
    if (t.m_rotated) // (u, v) -> (-v, u)
        turn = glm::rotate(Engine::Matrix4{1.0f}, glm::radians(90.0f), Engine::Vector3{0.0f, 0.0f, 1.0f});
    const Vector2 scale = t.m_hasTiling ? t.m_scale : Vector2{1.0f};
    const Engine::Matrix4 scaling =
        glm::scale(Engine::Matrix4{1.0f}, Engine::Vector3{scale.x, scale.y, 0.0f});
    const Engine::Matrix4 moving =
        t.m_hasTiling
            ? glm::translate(Engine::Matrix4{1.0f}, Engine::Vector3{t.m_offset.x, t.m_offset.y, 0.0f})
            : Engine::Matrix4{1.0f};
    inner = turn * moving * scaling;
    // The outer edge lies one unit further in v before scaling, so the texture runs across the
    // band. With scale (2, 3) and offset (0.5, 0), the coordinate (1, 0) becomes (2.5, 0) inside
    // and (2.5, 3) outside, or (-3, 2.5) outside when rotated.
    outer = t.m_hasTiling ? inner * glm::translate(Engine::Matrix4{1.0f}, Engine::Vector3{0.0f, 1.0f, 0.0f})
                          : inner;
}

void FillStroke(const MeshGenerator::Key& key, const MeshGenerator::RingOffsets& offsets,
                std::span<const ShapeVertex> shape, CustomVertexHelper& vh, int bodyRing, int& ring)
{
    const StrokeSettings& s = key.stroke;
    if (!s.m_hasStroke)
        return;
    const int count = static_cast<int>(shape.size());
    const float aw = s.m_antialiasing.m_width;
    const bool hasBody = key.body.m_hasBody;
    // False when the fades take up the whole width and both edges meet on one line; a single ring
    // then serves as inner and outer.
    const bool solidBand = offsets.strokeInner < offsets.strokeOuter;
    Engine::Matrix4 innerUv, outerUv;
    StrokeTransforms(s, innerUv, outerUv);
    const Vector2 still{0.0f};

    // Stays -1 only when there is no fade, no solid band and no body, and then nothing is drawn.
    int inner = -1;
    if (aw > 0.0f || solidBand || hasBody)
        inner =
            MeshGenerator::AddRing(vh, shape, count, offsets.strokeInner, still, innerUv, s.m_color, ring);
    int outer = inner;
    if (solidBand)
        outer =
            MeshGenerator::AddRing(vh, shape, count, offsets.strokeOuter, still, outerUv, s.m_color, ring);
    // This band blends from the body colour to the stroke colour and takes the place of both the
    // body's fade and the stroke's inner fade.
    if (hasBody && inner >= 0 && bodyRing >= 0)
        MeshGenerator::FillRing(vh, count, bodyRing, inner);
    if (solidBand)
        MeshGenerator::FillRing(vh, count, inner, outer);
    const Color fade = MeshGenerator::Transparent(s.m_color);
    if (aw > 0.0f && !hasBody)
    {
        // The inner fade ring lies inside the solid one, so it is passed to FillRing first to keep
        // the winding.
        const int innerFade = MeshGenerator::AddRing(vh, shape, count, offsets.strokeInnerAntialiasing, still,
                                                     innerUv, fade, ring);
        MeshGenerator::FillRing(vh, count, innerFade, inner);
    }
    if (aw > 0.0f)
    {
        const int outerFade = MeshGenerator::AddRing(vh, shape, count, offsets.strokeOuterAntialiasing, still,
                                                     outerUv, fade, ring);
        MeshGenerator::FillRing(vh, count, outer, outerFade);
    }
}
} // namespace

// ---- Key

MeshGenerator::Key::Key(const BodySettings& body, const StrokeSettings& stroke, const ShadowSettings& shadow,
                        const VerticesSettings& vertices, std::span<const Corner> corners, Vector2 size)
{
    Assign(body, stroke, shadow, vertices, corners, size);
}

// The hash is taken from the normalized members, so hidden values cannot separate equal keys. The
// members are public, but changing one directly leaves the hash and corner count stale; go through
// Assign instead.
void MeshGenerator::Key::Assign(const BodySettings& newBody, const StrokeSettings& newStroke,
                                const ShadowSettings& newShadow, const VerticesSettings& newVertices,
                                std::span<const Corner> newCorners, Vector2 newSize)
{
    body = newBody.normalizedForKey();
    stroke = newStroke.normalizedForKey();
    shadow = newShadow.normalizedForKey();
    vertices = newVertices;
    corners.assign(newCorners.begin(), newCorners.end());
    size = newSize;
    m_cornersLength = static_cast<int32_t>(corners.size());
    m_hashCode = body.Hash() ^ stroke.Hash() ^ shadow.Hash() ^ HashOf(vertices.m_unitsPerVertexInRounds) ^
                 HashOf(vertices.m_maxVerticesInRound) ^ HashOf(size);
    // XOR ignores order, so the same corners in another order give the same hash; IsEquals then
    // tells the keys apart.
    for (const Corner& corner : corners)
        m_hashCode ^= corner.Hash();
}

bool MeshGenerator::EqualityComparer::IsEquals(const Key& x, const Key& y) noexcept
{
    // Requiring equal hashes also guarantees what unordered_map needs, that equal keys hash alike,
    // although the size is compared approximately.
    if (x.HashCode() != y.HashCode() || !ApproximatelyEqual(x.size, y.size) ||
        x.CornersLength() != y.CornersLength())
        return false;
    if (!(x.body == y.body) || !(x.stroke == y.stroke) || !(x.shadow == y.shadow) ||
        !(x.vertices == y.vertices))
        return false;
    // Reads as many corners from y as x has, which relies on the length test above.
    return std::equal(x.corners.begin(), x.corners.end(), y.corners.begin());
}

// ---- Cache

const CustomVertexHelper* MeshGenerator::AddMesh(const ProceduralPolygon& owner, const Key* previousKey,
                                                 const Key& key, std::string_view& error)
{
    error = {};
    // Released before the lookup, so the old buffers can already serve the new mesh. On an error
    // below, the owner is left without either mesh.
    if (previousKey && !EqualityComparer::IsEquals(*previousKey, key))
        RemoveUnusedFromCache(owner, *previousKey);
    Cache& cache = TheCache();
    // Evicting before the lookup keeps the entry found or added below from being dropped while its
    // pointer is returned. That pointer must be used before a later call evicts or refills the
    // data.
    while (cache.entries.size() > m_maxCacheSize)
        RemoveOutdatedMesh();
    if (const auto found = cache.entries.find(key); found != cache.entries.end())
    {
        AddOwner(*found->second, owner);
        return &found->second->vertexHelper;
    }
    std::unique_ptr<CachedData> data = GetData();
    const ShapeGenerator::ShapeResult result = FillMesh(key, data->vertexHelper);
    // Only these two results are errors. For any other result but Outline, FillMesh adds nothing
    // and the empty mesh is cached like a full one.
    if (result == ShapeGenerator::ShapeResult::WrongOrdering ||
        result == ShapeGenerator::ShapeResult::NotANumber)
    {
        error = ShapeGenerator::Message(result);
        data->vertexHelper.Clear();
        AddUnusedDataToCache(std::move(data));
        return nullptr;
    }
    AddOwner(*data, owner);
    // Taken before the move; it stays valid because moving the unique_ptr does not move the data
    // it owns.
    const CustomVertexHelper* helper = &data->vertexHelper;
    cache.entries.emplace(key, std::move(data));
    return helper;
}

void MeshGenerator::RemoveMesh(const ProceduralPolygon& owner, const Key& key)
{
    RemoveUnusedFromCache(owner, key);
}

MeshGenerator::CacheState MeshGenerator::State() noexcept
{
    const Cache& cache = TheCache();
    return {cache.entries.size(), cache.unused.size()};
}

size_t MeshGenerator::OwnerCount(const Key& key)
{
    const Cache& cache = TheCache();
    const auto found = cache.entries.find(key);
    return found == cache.entries.end() ? 0 : found->second->owners.size();
}

// Invalidates every pointer AddMesh has returned. Owners may still call RemoveMesh afterwards,
// which finds no entry and does nothing.
void MeshGenerator::ClearCache()
{
    Cache& cache = TheCache();
    cache.entries.clear();
    cache.unused.clear();
}

// ---- Building

ShapeGenerator::ShapeResult MeshGenerator::GetShape(const Key& key, std::span<const ShapeVertex>& shape)
{
    Cache& cache = TheCache();
    const bool tiled = key.stroke.m_hasStroke && key.stroke.m_tiling.m_hasTiling;
    const ShapeGenerator::ShapeResult result = ShapeGenerator::CalculateShape(
        cache.shape, key.corners, key.size, tiled, key.vertices.m_unitsPerVertexInRounds,
        key.vertices.m_maxVerticesInRound);
    // The span views the shared buffer, so it is good only until the next GetShape call overwrites
    // it.
    shape = cache.shape;
    return result;
}

ShapeGenerator::ShapeResult MeshGenerator::FillMesh(const Key& key, CustomVertexHelper& vertexHelper)
{
    std::span<const ShapeVertex> shape;
    const ShapeGenerator::ShapeResult result = GetShape(key, shape);
    if (result != ShapeGenerator::ShapeResult::Outline)
        return result;
    const RingOffsets offsets = CalculateRingOffsets(key);
    // Counting from 0 is why the helper must come in empty: vertices already there would shift the
    // indices of every triangle.
    int ring = 0;
    FillShadow(key, shape, vertexHelper, ring);
    const int body = FillBody(key, offsets, shape, vertexHelper, ring);
    FillStroke(key, offsets, shape, vertexHelper, body, ring);
    return result;
}

// Example with position factors of 0, a stroke width of 10 and a fade width of 2: c is 0, e is 5
// and f is -5, so the solid band runs from -4 to 4 and the fades end at -6 and 6.
MeshGenerator::RingOffsets MeshGenerator::CalculateRingOffsets(const Key& key) noexcept
{
    const StrokeSettings& stroke = key.stroke;
    const float sw = stroke.m_hasStroke ? stroke.m_stroke.m_width : 0.0f;
    const float aw = stroke.m_hasStroke ? stroke.m_antialiasing.m_width : 0.0f;
    const float bw = key.body.m_antialiasing.m_width;
    const float c = sw * PositionFactor(stroke.m_stroke.m_position); // the stroke's middle line
    const float d = aw * PositionFactor(stroke.m_antialiasing.m_position);
    const float b = aw / 2.0f;
    const float e = c + sw / 2.0f + d; // the outer stroke edge, shifted by its fade
    const float f = c - sw / 2.0f;     // the inner stroke edge
    RingOffsets r;
    // The limits at c stop wide fades from crossing the middle line. With the same stroke and a
    // fade width of 12, e - b is -1, so both solid edges become 0 and only the fades remain.
    r.strokeOuter = std::max(c, e - b);
    r.strokeOuterAntialiasing = e + b;
    r.strokeInner = std::min(c, f - d + b);
    r.strokeInnerAntialiasing = f - d - b;
    const float l = f + bw * PositionFactor(key.body.m_antialiasing.m_position);
    r.body = l - bw / 2.0f;
    r.bodyAntialiasing = l + bw / 2.0f;
    // Body and stroke share one edge here. In the first example, a body fade width of 2 puts the
    // body ring at -6 and the shared ring at -4. The limit at c keeps that ring from passing
    // strokeOuter, which is never below c.
    if (key.strokeConnectedToBody())
        r.bodyAntialiasing = r.strokeInner = r.strokeInnerAntialiasing = std::min(l + bw / 2.0f, c);
    return r;
}

int MeshGenerator::AddRing(CustomVertexHelper& vh, std::span<const ShapeVertex> shape, int verticesCount,
                           float offset, Vector2 moveOffset, const Color& colorMultiplier,
                           bool useVertexColor, int& currentRing)
{
    for (int i = 0; i < verticesCount; ++i)
    {
        const ShapeVertex& v = shape[i];
        const Color color = useVertexColor ? Multiply(colorMultiplier, v.color) : colorMultiplier;
        vh.AddVert(RingPosition(v, offset, moveOffset), Engine::Color32::From(color), v.uv);
    }
    return currentRing++;
}

int MeshGenerator::AddRing(CustomVertexHelper& vh, std::span<const ShapeVertex> shape, int verticesCount,
                           float offset, Vector2 moveOffset, const Engine::Matrix4& uvTransformation,
                           const Color& color, int& currentRing)
{
    const Engine::Color32 color32 = Engine::Color32::From(color);
    for (int i = 0; i < verticesCount; ++i)
    {
        const ShapeVertex& v = shape[i];
        // The fourth component is 1 so that the translations in the matrix take effect.
        const Engine::Vector4 uv = uvTransformation * Engine::Vector4{v.uv.x, v.uv.y, 0.0f, 1.0f};
        vh.AddVert(RingPosition(v, offset, moveOffset), color32, Vector2{uv.x, uv.y});
    }
    return currentRing++;
}

// Fans out from the ring's first vertex, which covers the outline correctly if that vertex sees
// all the others, as in a convex shape. Ring 2 of 5 vertices starts at index 10 and gives (10, 11,
// 12), (10, 12, 13) and (10, 13, 14); fewer than 3 vertices give nothing.
void MeshGenerator::FillCircle(CustomVertexHelper& vh, int ringIndex, int verticesCount)
{
    const auto base = static_cast<uint32_t>(ringIndex * verticesCount);
    for (int i = 1; i + 1 < verticesCount; ++i)
        vh.AddTriangle(base, base + i, base + i + 1);
}

// Makes two triangles per outline edge. Passing the inner ring first gives the same winding as
// FillCircle; swapping the rings would reverse it.
void MeshGenerator::FillRing(CustomVertexHelper& vh, int verticesCount, int firstLayer, int secondLayer)
{
    const auto a = static_cast<uint32_t>(firstLayer * verticesCount);
    const auto b = static_cast<uint32_t>(secondLayer * verticesCount);
    for (int i = 0; i < verticesCount; ++i)
    {
        // The modulo closes the band: with 4 vertices and rings 0 and 1, the last step joins
        // vertex 3 to vertex 0 with (3, 4, 0) and (3, 7, 4).
        const int j = (i + 1) % verticesCount;
        vh.AddTriangle(a + i, b + j, a + j);
        vh.AddTriangle(a + i, b + i, b + j);
    }
}

} // namespace TarnModules::ProceduralPolygons
