#pragma once
// Scene queries and global physics settings.

#include "Engine/Core/Layers.h"
#include "Engine/Core/Math.h"

#include <span>

namespace Engine
{

class Collider;
class Rigidbody;

struct Ray
{
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f}; // normalised by the queries

    [[nodiscard]] Vector3 GetPoint(float distance) const noexcept { return origin + direction * distance; }
};

struct RaycastHit
{
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
};

// A plane through `point` facing `normal`.
struct Plane
{
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f; // signed distance of the origin along the normal: dot(n, p) + d = 0

    Plane() = default;
    Plane(const Vector3& n, const Vector3& point)
        : normal(glm::normalize(n)), distance(-glm::dot(normal, point))
    {
    }
    // Where the ray meets the plane; false when parallel or behind.
    bool Raycast(const Ray& ray, float& enter) const noexcept;
};

enum class QueryTriggerInteraction
{
    Ignore,
    Collide,
};

class Physics
{
public:
    static constexpr float Infinity = 1e30f;

    [[nodiscard]] static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);

    // The nearest hit along the ray within `maxDistance`, among colliders on the mask's layers.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask mask = LayerMask::All(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every hit along the ray, written into `results` in the order the physics reports them
    // (not sorted); answers how many were written.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Infinity,
                               LayerMask mask = LayerMask::All(),
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Colliders whose shapes overlap a sphere, into `results`; answers how many.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                     LayerMask mask = LayerMask::All(),
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Stops (or restarts) contacts between two colliders, also when they touch already.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    // The 32x32 layer collision matrix; every pair collides by default.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

} // namespace Engine
