#pragma once
// The vertex stream a graphic fills: vertices (position, 8-bit colour, texture coordinate)
// and triangles as index triples. Positions are canvas units relative to the element's pivot.
// A stream may switch texture part-way (a text with inline sprites); each switch starts a
// run, and the canvas renderer batches runs by texture.

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Math.h"
#include "Engine/Platform/Screen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{

class CanvasTexture;

struct Color32
{
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    [[nodiscard]] static Color32 From(const Color& c) noexcept;
    [[nodiscard]] Color ToColor() const noexcept;
    friend bool operator==(const Color32&, const Color32&) = default;
};

struct UIVertex
{
    Vector3 position{0.0f};
    Color32 color;
    Vector4 uv0{0.0f}; // x, y used; z, w kept for graphics that carry more
};

// Indices [firstIndex, firstIndex + indexCount) drawn with `texture` (null: the graphic's own).
struct VertexRun
{
    std::shared_ptr<const CanvasTexture> texture;
    size_t firstIndex = 0;
    size_t indexCount = 0;
};

class VertexHelper
{
public:
    void Clear();
    [[nodiscard]] int VertexCount() const noexcept { return static_cast<int>(m_vertices.size()); }
    [[nodiscard]] int IndexCount() const noexcept { return static_cast<int>(m_indices.size()); }

    void AddVert(const Vector3& position, Color32 color, Vector2 uv0);
    void AddVert(const UIVertex& vertex) { m_vertices.push_back(vertex); }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Four corners counter-clockwise from the lower left; two triangles.
    void AddQuad(const Rect& position, const Rect& uv, Color32 color);
    // Later triangles use this texture (null: back to the graphic's own).
    void SetTexture(std::shared_ptr<const CanvasTexture> texture);

    // In the block pool: a graphic spawned mid-match (a ship's label) fills its first mesh there.
    using VertexList = std::vector<UIVertex, PoolAllocator<UIVertex>>;
    using IndexList = std::vector<uint32_t, PoolAllocator<uint32_t>>;

    [[nodiscard]] const VertexList& Vertices() const noexcept { return m_vertices; }
    [[nodiscard]] VertexList& Vertices() noexcept { return m_vertices; }
    [[nodiscard]] const IndexList& Indices() const noexcept { return m_indices; }
    // For graphics that copy a finished mesh in one go; indices stay in triangles of three.
    [[nodiscard]] IndexList& Indices() noexcept { return m_indices; }
    // The runs with their index counts filled in; at least one when there are triangles.
    [[nodiscard]] std::vector<VertexRun> Runs() const;
    // The same into `out` (cleared first), which keeps its capacity from call to call.
    void Runs(std::vector<VertexRun>& out) const;

private:
    VertexList m_vertices;
    IndexList m_indices;
    std::vector<VertexRun> m_runs; // index counts filled by Runs()
};

} // namespace Engine
