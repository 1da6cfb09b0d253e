#pragma once
// Propulsion: a constant force along the object's forward direction while the body floats in
// the water and is not passive or drowning.

#include "Engine/Core/Component.h"

namespace Engine
{
class Rigidbody;
}

namespace Game
{

class FloatingObject;
class Passive;

class MoveForward final : public Engine::Component
{
public:
    explicit MoveForward(float force = 5.0f) noexcept : m_force(force) {}

    [[nodiscard]] float Force() const noexcept { return m_force; }
    void SetForce(float force) noexcept { m_force = force; }

    void Awake() override;
    void FixedUpdate() override;

private:
    void LookUp() noexcept;

    // What a step reads shares one cache line with the force: the Refs' objects as they were
    // last found, good while no object has been destroyed since (Object::Invalidations()).
    float m_force; // newtons: heavier hulls accelerate less
    Engine::Rigidbody* m_bodySeen = nullptr;
    Passive* m_passiveSeen = nullptr;
    FloatingObject* m_floatingSeen = nullptr;
    uint64_t m_seenAt = 0; // 0: look up first
    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Ref<Passive> m_passive;
    Engine::Ref<FloatingObject> m_floating;
};

} // namespace Game
