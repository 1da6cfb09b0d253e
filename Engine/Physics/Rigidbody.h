#pragma once
// A simulated body. Its colliders are the colliders on its object and on child objects that
// have no body of their own; together they form one compound shape.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

#include <memory>

namespace Engine
{

enum class ForceMode
{
    Force,          // mass * distance / s^2, over the step
    Impulse,        // mass * distance / s, at once
    Acceleration,   // distance / s^2 whatever the mass, over the step
    VelocityChange, // distance / s whatever the mass, at once
};

namespace PhysicsDetail
{
struct BodyState; // Bullet's side of the body, owned by the physics system
class Simulation;
} // namespace PhysicsDetail

class Rigidbody final : public Component
{
public:
    Rigidbody();
    ~Rigidbody() override;

    [[nodiscard]] float Mass() const noexcept { return m_mass; }
    void SetMass(float mass);
    // Linear drag: velocity *= max(0, 1 - drag * dt) every step.
    [[nodiscard]] float Drag() const noexcept { return m_drag; }
    void SetDrag(float drag) noexcept { m_drag = drag < 0.0f ? 0.0f : drag; }
    [[nodiscard]] float AngularDrag() const noexcept { return m_angularDrag; }
    void SetAngularDrag(float drag) noexcept { m_angularDrag = drag < 0.0f ? 0.0f : drag; }
    [[nodiscard]] bool UseGravity() const noexcept { return m_useGravity; }
    void SetUseGravity(bool use);
    [[nodiscard]] bool IsKinematic() const noexcept { return m_isKinematic; }
    // Switches at run time; a kinematic body follows its transform and pushes others.
    void SetKinematic(bool kinematic);
    // Axis locks: a frozen rotation axis never turns (x, y, z in world space).
    void SetFreezeRotation(bool x, bool y, bool z);
    [[nodiscard]] bool DetectCollisions() const noexcept { return m_detectCollisions; }
    void SetDetectCollisions(bool detect);

    [[nodiscard]] Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    [[nodiscard]] Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    [[nodiscard]] Vector3 Position() const; // the body's position in the simulation
    [[nodiscard]] Quaternion Rotation() const;
    // Teleports the body (and its transform) at once.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    [[nodiscard]] Vector3 WorldCenterOfMass() const;
    // Centre of mass relative to the object; the centre of the colliders' bounds unless set.
    void SetCenterOfMass(const Vector3& local);
    [[nodiscard]] Vector3 PointVelocity(const Vector3& worldPoint) const;

    // Forces and torques over the step of a body simulated on its own are summed here, in
    // the order they come, and handed to Bullet once per step (Simulation::HandOverForces):
    // the same sums, in the same order, as Bullet's own accumulators make of them.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force)
    {
        if (m_sumsForces && IsContinuous(mode))
        {
#if defined(__SSE__)
            const __m128 amount = Amount(force, mode);
            AddToSum(m_forceSum, amount);
#else
            m_forceSum += IsPerMass(mode) ? force * m_mass : force;
#endif
            m_forcesPending = true;
        }
        else
            ApplyForceNow(force, mode);
    }
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition,
                            ForceMode mode = ForceMode::Force)
    {
        if (m_sumsForces && IsContinuous(mode))
        {
#if defined(__SSE__)
            const __m128 amount = Amount(force, mode);
            const __m128 arm =
                _mm_sub_ps(_mm_setr_ps(worldPosition.x, worldPosition.y, worldPosition.z, 0.0f),
                           _mm_setr_ps(m_centre[0], m_centre[1], m_centre[2], 0.0f));
            AddToSum(m_forceSum, amount);
            AddToSum(m_torqueSum, Detail::CrossLanes(arm, amount));
#else
            const Vector3 amount = IsPerMass(mode) ? force * m_mass : force;
            const Vector3 arm = worldPosition - Vector3(m_centre[0], m_centre[1], m_centre[2]);
            m_forceSum += amount;
            m_torqueSum += glm::cross(arm, amount);
#endif
            m_forcesPending = true;
        }
        else
            ApplyForceAtPositionNow(force, worldPosition, mode);
    }
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void WakeUp();

    [[nodiscard]] PhysicsDetail::BodyState* State() const noexcept
    {
        return m_state;
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class PhysicsDetail::Simulation;
    [[nodiscard]] static constexpr bool IsPerMass(ForceMode mode) noexcept
    {
        return mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    }
    [[nodiscard]] static constexpr bool IsContinuous(ForceMode mode) noexcept
    {
        return mode == ForceMode::Force || mode == ForceMode::Acceleration;
    }
#if defined(__SSE__)
    // The sums take glm's operations lane by lane in its order (the same bits), three lanes
    // at once: a ship's scripts add several forces every step.
    [[nodiscard]] __m128 Amount(const Vector3& force, ForceMode mode) const noexcept
    {
        const __m128 given = _mm_setr_ps(force.x, force.y, force.z, 0.0f);
        return IsPerMass(mode) ? _mm_mul_ps(given, _mm_set1_ps(m_mass)) : given;
    }
    static void AddToSum(Vector3& sum, __m128 amount) noexcept
    {
        Detail::StoreThreeLanes(&sum.x, _mm_add_ps(_mm_setr_ps(sum.x, sum.y, sum.z, 0.0f), amount));
    }
#endif
    void ApplyForceNow(const Vector3& force, ForceMode mode);
    void ApplyForceAtPositionNow(const Vector3& force, const Vector3& worldPosition, ForceMode mode);

    // Read by every force first. Summing is on while the body is simulated on its own (no
    // carrier, no passengers); `m_centre` is then its Bullet body's centre of mass.
    bool m_sumsForces = false;
    bool m_forcesPending = false;
    Vector3 m_forceSum{0.0f};
    Vector3 m_torqueSum{0.0f};
    const float* m_centre = nullptr;
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_detectCollisions = true;
    bool m_freeze[3] = {false, false, false};
    bool m_hasCustomCenterOfMass = false;
    Vector3 m_centerOfMass{0.0f};
    PhysicsDetail::BodyState* m_state = nullptr; // owned by the physics system
};

} // namespace Engine
