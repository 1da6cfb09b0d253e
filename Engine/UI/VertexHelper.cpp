/*
 * Collects vertices, triangle indices and texture switches for one graphic. A switch is stored
 * only as the index at which it begins; Runs works out the lengths afterwards from where the next
 * one starts.
 */
#include "Engine/UI/VertexHelper.h"

#include "Engine/UI/CanvasTexture.h"

#include <cmath>

namespace Engine
{

Color32 Color32::From(const Color& c) noexcept
{
    // Clamping first keeps the result in 0 to 255, and rounding turns 0.5 (127.5) into 128. A byte
    // sent through ToColor and back is unchanged.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color Color32::ToColor() const noexcept
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void VertexHelper::Clear()
{
    m_vertices.clear();
    m_indices.clear();
    // Runs must go together with the indices, since their start positions refer to that list.
    m_runs.clear();
}

void VertexHelper::AddVert(const Vector3& position, Color32 color, Vector2 uv0)
{
    m_vertices.push_back({position, color, Vector4{uv0.x, uv0.y, 0.0f, 0.0f}});
}

void VertexHelper::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    m_indices.push_back(a);
    m_indices.push_back(b);
    m_indices.push_back(c);
}

void VertexHelper::AddQuad(const Rect& p, const Rect& uv, Color32 color)
{
    // Taken before the corners are added, so the indices stay right in a stream that already holds
    // vertices.
    const auto base = static_cast<uint32_t>(m_vertices.size());
    AddVert({p.x, p.y, 0.0f}, color, {uv.x, uv.y});
    AddVert({p.x + p.width, p.y, 0.0f}, color, {uv.x + uv.width, uv.y});
    AddVert({p.x + p.width, p.y + p.height, 0.0f}, color, {uv.x + uv.width, uv.y + uv.height});
    AddVert({p.x, p.y + p.height, 0.0f}, color, {uv.x, uv.y + uv.height});
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
}

void VertexHelper::SetTexture(std::shared_ptr<const CanvasTexture> texture)
{
    if (!m_runs.empty() && m_runs.back().firstIndex == m_indices.size())
        m_runs.back().texture = std::move(texture); // nothing drawn with the previous one
    else
        m_runs.push_back({std::move(texture), m_indices.size(), 0});
}

std::vector<VertexRun> VertexHelper::Runs() const
{
    std::vector<VertexRun> runs;
    Runs(runs);
    return runs;
}

void VertexHelper::Runs(std::vector<VertexRun>& runs) const
{
    runs.clear();
    // Triangles added before the first switch get a run with a null texture. Six indices, a switch
    // to A and twelve more give (null, 0, 6) and (A, 6, 12).
    if (m_runs.empty() || m_runs.front().firstIndex > 0)
        runs.push_back({nullptr, 0, 0});
    runs.insert(runs.end(), m_runs.begin(), m_runs.end());
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const size_t end = i + 1 < runs.size() ? runs[i + 1].firstIndex : m_indices.size();
        runs[i].indexCount = end - runs[i].firstIndex;
    }
    // Drops a switch that no triangle followed, and the leading run of an empty stream.
    std::erase_if(runs, [](const VertexRun& r) { return r.indexCount == 0; });
}

} // namespace Engine
