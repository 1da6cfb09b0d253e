#pragma once
// A cannonball: hurts the first body with a rigid body that it strikes, once in its life,
// unless that body is passive or of its own side (then the hit is simply spent).

#include "Engine/Core/Component.h"
#include "Engine/Scenes/Templates.h"

namespace Game
{

class Ship;

class Cannonball final : public Engine::Component
{
public:
    float damage = 0.0f;                  // of the one hit
    Engine::Template onHitEffectTemplate; // impact effect; optional
    Engine::Ref<Ship> owner;              // never set by the cannon: the damage names nobody

    [[nodiscard]] bool HitSomething() const noexcept { return m_hitSomething; }

    void Awake() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    bool m_hitSomething = false;
};

} // namespace Game
