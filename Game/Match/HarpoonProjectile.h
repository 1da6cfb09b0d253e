#pragma once
// A harpoon: flies to its aim point on the target ship, sticks there, keeps hurting it and
// pulls the two ships together for a while, then disappears.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Transform.h"

namespace Engine
{
class Rigidbody;
class LineRenderer;
} // namespace Engine

namespace Game
{

class Ship;
class Health;

class HarpoonProjectile final : public Engine::Component
{
public:
    Engine::Ref<Engine::LineRenderer> rope; // drawn from the harpoon to the launcher
    float damageOnHit = 10.0f;
    float damagePerSecond = 5.0f; // while stuck
    float pullingForce = 5.0f;    // on each end of the rope
    float pullingTime = 5.0f;     // seconds stuck before removal
    float speed = 5.0f;           // world units per second in flight

    // Set by the launcher right after creating the harpoon.
    Engine::Ref<Ship> owner;
    Engine::Ref<Engine::Rigidbody> target;
    Engine::Vector3 targetPosition{0.0f}; // aim point in the target's local space
    Engine::Ref<Engine::Transform> RopeAttachment;

    [[nodiscard]] bool Attached() const noexcept { return m_attached; }
    [[nodiscard]] float RemainingTime() const noexcept { return m_timer; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Fly(float dt);
    void Strike(const Engine::Vector3& aim);

    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Ref<Engine::Rigidbody> m_ownerBody;
    Engine::Ref<Health> m_targetHealth;
    float m_timer = 0.0f; // seconds of sticking left
    bool m_attached = false;
};

} // namespace Game
