#pragma once
// Collision shapes. A collider joins the nearest Rigidbody on its object or its ancestors;
// without one it is static. A trigger reports overlaps and pushes nothing.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

#include <vector>

namespace Engine
{

class Rigidbody;

namespace PhysicsDetail
{
struct ShapeState;
class Simulation;
} // namespace PhysicsDetail

class Collider : public Component
{
public:
    ~Collider() override;

    [[nodiscard]] bool IsTrigger() const noexcept { return m_isTrigger; }
    void SetTrigger(bool trigger);
    // Centre of the shape in the object's local space.
    [[nodiscard]] const Vector3& Center() const noexcept { return m_center; }
    void SetCenter(const Vector3& center);
    // The body this collider belongs to, or null for a static collider.
    [[nodiscard]] Rigidbody* AttachedRigidbody() const;
    // World-space axis-aligned bounds.
    void GetBounds(Vector3& min, Vector3& max) const;
    // The point of this collider closest to `point` (the point itself when inside).
    [[nodiscard]] Vector3 ClosestPoint(const Vector3& point) const;

    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] PhysicsDetail::ShapeState* State() const noexcept { return m_state; }

protected:
    Collider() = default;
    // Asks the physics system to rebuild the shape after a size change.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class PhysicsDetail::Simulation;
    bool m_isTrigger = false;
    Vector3 m_center{0.0f};
    PhysicsDetail::ShapeState* m_state = nullptr; // owned by the physics system
};

class BoxCollider final : public Collider
{
public:
    explicit BoxCollider(const Vector3& size = Vector3(1.0f)) : m_size(size) {}
    [[nodiscard]] const Vector3& Size() const noexcept { return m_size; }
    void SetSize(const Vector3& size);

private:
    Vector3 m_size;
};

class SphereCollider final : public Collider
{
public:
    explicit SphereCollider(float radius = 0.5f) : m_radius(radius) {}
    [[nodiscard]] float Radius() const noexcept { return m_radius; }
    void SetRadius(float radius);

private:
    float m_radius;
};

// A capsule along the local axis `direction` (0 x, 1 y, 2 z); `height` includes the caps.
class CapsuleCollider final : public Collider
{
public:
    CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1)
        : m_radius(radius), m_height(height), m_direction(direction)
    {
    }
    [[nodiscard]] float Radius() const noexcept { return m_radius; }
    [[nodiscard]] float Height() const noexcept { return m_height; }
    [[nodiscard]] int Direction() const noexcept { return m_direction; }
    void SetSize(float radius, float height);

private:
    float m_radius;
    float m_height;
    int m_direction;
};

// The convex hull of a point set in local space.
class MeshCollider final : public Collider
{
public:
    explicit MeshCollider(std::vector<Vector3> points = {}) : m_points(std::move(points)) {}
    [[nodiscard]] const std::vector<Vector3>& Points() const noexcept { return m_points; }
    void SetPoints(std::vector<Vector3> points);

private:
    std::vector<Vector3> m_points;
};

} // namespace Engine
