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
    float m_force; // newtons: heavier hulls accelerate less
    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Ref<Passive> m_passive;
    Engine::Ref<FloatingObject> m_floating;
};

} // namespace Game
