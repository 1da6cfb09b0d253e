#pragma once
// Buoyancy in a band around the sea surface (y = 0), with drowning, a faster gravity while
// falling from a height and separate drags in the air and in the water.

#include "Engine/Core/Component.h"

namespace Engine
{
class Rigidbody;
class Transform;
} // namespace Engine

namespace Game
{

class CustomGravity;

class FloatingObject final : public Engine::Component
{
public:
    // Heights (world units) of the above-water hysteresis and of the start of a fall.
    static constexpr float ABOVE_WATER_HEIGHT = 0.4f;
    static constexpr float IN_WATER_HEIGHT = 0.01f;
    static constexpr float FALLING_HEIGHT = 0.6f;

    // ---- Set-up, by a template before the object wakes.
    void SetBody(Engine::Rigidbody* body) noexcept;
    void SetGravity(CustomGravity* gravity) noexcept;
    // Null: buoyancy acts at the centre of mass.
    void SetArchimedesMarker(Engine::Transform* marker) noexcept;
    void SetArchimedesDelta(float delta) noexcept { m_archimedesDelta = delta; }
    void SetArchimedesForceCoefficient(float coefficient) noexcept
    {
        m_archimedesForceCoefficient = coefficient;
    }
    void SetDrowningSpeed(float speed) noexcept { m_drowningSpeed = speed; }
    // Both greater than 0 switch the body's drag between water and air.
    void SetDrags(float underWater, float aboveWater) noexcept;
    // Both 0 or more switch the gravity scale while falling from a height.
    void SetGravities(float falling, float normal) noexcept;

    // ---- State.
    void Drown() noexcept { m_drowning = true; }
    [[nodiscard]] bool IsDrowning() const noexcept { return m_drowning; }
    [[nodiscard]] bool AboveWater() const noexcept { return m_aboveWater; }
    void SetAboveWater(bool aboveWater) noexcept { m_aboveWater = aboveWater; }
    [[nodiscard]] bool IsFalling() const noexcept { return m_falling; }
    [[nodiscard]] float DrowningCoefficient() const noexcept { return m_drowningCoefficient; }
    [[nodiscard]] float ArchimedesDelta() const noexcept { return m_archimedesDelta; }

    void Awake() override;
    void FixedUpdate() override;

private:
    void UpdateDrag(Engine::Rigidbody& body);
    void UpdateFallingGravity(const Engine::Rigidbody& body, CustomGravity* gravity, float height);
    void ApplyBuoyancy(Engine::Rigidbody& body, float height, float gravityScale);

    void LookUp() noexcept;

    // What a step reads fills one cache line: the numbers, then the Refs' objects as they were
    // last found, good while no object has been destroyed since (Object::Invalidations()).
    float m_archimedesDelta = 2.0f;            // world units: half-thickness of the buoyancy band
    float m_underWaterDrag = -1.0f;            // linear drag in the water
    float m_aboveWaterDrag = -1.0f;            // linear drag in the air
    float m_archimedesForceCoefficient = 1.0f; // extra factor for buoyancy below the surface
    float m_fallingGravity = -1.0f;            // gravity scale while falling
    float m_normalGravity = -1.0f;             // gravity scale otherwise
    float m_drowningCoefficient = 1.0f;        // buoyancy multiplier, fades to 0 while drowning
    bool m_drowning = false;
    bool m_falling = false;
    bool m_aboveWater = true; // a new body counts as out of the water
    Engine::Rigidbody* m_bodySeen = nullptr;
    const Engine::Transform* m_markerSeen = nullptr;
    CustomGravity* m_gravitySeen = nullptr;
    uint64_t m_seenAt = 0;                             // 0: look up first
    float m_drowningSpeed = 0.5f;                      // buoyancy lost per second once drowning
    Engine::Ref<Engine::Rigidbody> m_body;             // same object unless set
    Engine::Ref<Engine::Transform> m_archimedesMarker; // where buoyancy acts
    Engine::Ref<CustomGravity> m_gravity;              // same object unless set
};

} // namespace Game
