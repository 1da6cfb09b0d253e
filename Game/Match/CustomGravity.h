#pragma once
// The body's own gravity, in place of the engine's: scalable per body (FloatingObject makes a
// falling body fall faster) and optionally acting at a point, which also turns the body.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Engine
{
class Rigidbody;
}

namespace Game
{

class CustomGravity final : public Engine::Component
{
public:
    static constexpr float baseGravity = 9.81f; // world units per second squared

    [[nodiscard]] float GravityScale() const noexcept { return m_gravityScale; }
    void SetGravityScale(float scale) noexcept { m_gravityScale = scale; }
    void SetBody(Engine::Rigidbody* body) noexcept;
    // Null: gravity acts at the centre of mass.
    void SetGravityApplicationPoint(Engine::Transform* point) noexcept;
    [[nodiscard]] Engine::Rigidbody* Body() const noexcept { return m_body.Get(); }

    // (0, -9.81 x scale, 0).
    [[nodiscard]] Engine::Vector3 EffectiveGravityAcceleration() const noexcept
    {
        return {0.0f, -baseGravity * m_gravityScale, 0.0f};
    }

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;

private:
    void LookUp() noexcept;

    // What a step reads shares one cache line with the scale: the Refs' objects as they were
    // last found, good while no object has been destroyed since (Object::Invalidations()).
    float m_gravityScale = 1.0f;
    Engine::Rigidbody* m_bodySeen = nullptr;
    const Engine::Transform* m_pointSeen = nullptr;
    uint64_t m_seenAt = 0;                                    // 0: look up first
    Engine::Ref<Engine::Rigidbody> m_body;                    // same object unless set
    Engine::Ref<Engine::Transform> m_gravityApplicationPoint; // none: centre of mass
};

} // namespace Game
