#pragma once
// A saw: grinds every enemy body inside its trigger volume, damage per second of contact,
// and spins its blade faster while cutting.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"
#include "Game/Match/Passive.h"

namespace Engine
{
class ParticleSystem;
}

namespace Game
{

class Ship;
class ShipAttachment;

class Saw final : public Engine::Component
{
public:
    static constexpr float CUTTING_LINGER = 0.2f; // seconds after the last damage still "cutting"

    float damage = 0.0f;                // per second of contact
    float idleRotationSpeed = 0.0f;     // degrees per second
    float damagingRotationSpeed = 0.0f; // degrees per second
    Engine::Ref<Engine::Transform> rotatingBlade;
    Engine::Ref<Engine::ParticleSystem> damageParticles;

    [[nodiscard]] bool IsCutting() const noexcept { return m_timeSinceLastDamage < CUTTING_LINGER; }
    // Degrees per second the blade turns at now.
    [[nodiscard]] float CurrentRotationSpeed() const noexcept
    {
        return IsCutting() ? damagingRotationSpeed : idleRotationSpeed;
    }
    [[nodiscard]] Ship* Owner() const noexcept { return m_owner.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay(Engine::Collider& other) override;

private:
    Engine::Ref<ShipAttachment> m_attachment;
    PassiveLookup m_passive; // its own object's, asked on every step
    Engine::Ref<Ship> m_owner;
    float m_timeSinceLastDamage = 100500.0f; // seconds
};

} // namespace Game
