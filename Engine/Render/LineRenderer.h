#pragma once
// A line through two or more points (a rope, a trail), drawn as a flat strip that faces the
// camera. All lines of a frame are drawn in one call.

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

#include <span>
#include <vector>

namespace Engine
{

class LineRenderer final : public Component
{
public:
    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] int PositionCount() const noexcept { return static_cast<int>(m_positions.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, const Vector3& position);
    [[nodiscard]] Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> positions);
    // The points in world space (local points go through the transform).
    void GetWorldPositions(std::vector<Vector3>& out) const;

    [[nodiscard]] float Width() const noexcept { return m_width; }
    void SetWidth(float width) noexcept { m_width = width; }
    [[nodiscard]] Color GetColor() const noexcept { return m_color; }
    void SetColor(const Color& color) noexcept { m_color = color; }
    // True: the points are world positions; false: they are local to this object.
    [[nodiscard]] bool UseWorldSpace() const noexcept { return m_useWorldSpace; }
    void SetUseWorldSpace(bool world) noexcept { m_useWorldSpace = world; }

private:
    std::vector<Vector3, PoolAllocator<Vector3>> m_positions; // a rope's points: spawned mid-match
    float m_width = 0.05f; // world units
    Color m_color = Color::White();
    bool m_useWorldSpace = true;
};

} // namespace Engine
