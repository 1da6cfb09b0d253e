/*
 * Stores a line's points and hands them out in world space, and keeps the line registered with the
 * renderer while it is enabled.
 */
#include "Engine/Render/LineRenderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Renderer.h"

#include <stdexcept>

namespace Engine
{

void LineRenderer::OnEnable()
{
    GetGameObject().GetWorld().GetSystem<Renderer>().Register(*this);
}

void LineRenderer::OnDisable()
{
    if (Renderer* renderer = GetGameObject().GetWorld().FindSystem<Renderer>())
        renderer->Unregister(*this);
}

void LineRenderer::SetPositionCount(int count)
{
    // Existing points survive a resize, new ones start at the origin, and a negative count empties
    // the line.
    m_positions.resize(static_cast<size_t>(count < 0 ? 0 : count), Vector3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vector3& position)
{
    // Checked while still signed: cast to size_t, -1 would become a huge index.
    if (index < 0 || index >= PositionCount())
        throw std::out_of_range("LineRenderer::SetPosition: index");
    m_positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= PositionCount())
        throw std::out_of_range("LineRenderer::GetPosition: index");
    return m_positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions)
{
    m_positions.assign(positions.begin(), positions.end());
}

void LineRenderer::GetWorldPositions(std::vector<Vector3>& out) const
{
    // Clearing keeps the vector's capacity, so a caller that reuses one buffer rarely allocates.
    out.clear();
    for (const Vector3& p : m_positions)
        out.push_back(m_useWorldSpace ? p : GetTransform().TransformPoint(p));
}

} // namespace Engine
