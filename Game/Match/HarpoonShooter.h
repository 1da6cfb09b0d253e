#pragma once
// A harpoon launcher: fires a harpoon at the first enemy ship ahead, one at a time; the
// reload countdown is frozen while its harpoon exists.

#include "Engine/Core/Component.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Transform.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/Passive.h"

namespace Engine
{
class Rigidbody;
}

namespace Game
{

class ShipAttachment;
class InterfaceLinking;
class HarpoonProjectile;

class HarpoonShooter final : public Engine::Component
{
public:
    Engine::Template harpoonTemplate; // carries a HarpoonProjectile
    Engine::Ref<Engine::Transform> launchPoint;
    Engine::Ref<Engine::GameObject> harpoonTip; // shown while loaded; optional
    float shootingInterval = 1.0f;              // seconds of reload after a shot
    float initialDelay = 0.0f;                  // seconds before the first shot
    float maxShootingDistance = 10.0f;          // world units of sight

    // The first body ahead on the "Ship" layer, when it is an enemy; `position` is the hit
    // point in the body's local space.
    [[nodiscard]] bool CanSeeEnemy(Engine::Rigidbody*& target, Engine::Vector3& position) const;

    [[nodiscard]] HarpoonProjectile* CurrentHarpoon() const noexcept { return m_previousProjectile.Get(); }
    [[nodiscard]] float TimeUntilNextShot() const noexcept { return m_timeUntilNextShot; }
    [[nodiscard]] Engine::LayerMask RaycastMask() const noexcept { return m_raycastMask; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void Shoot(Engine::Rigidbody& target, const Engine::Vector3& localAim);

    Engine::Ref<ShipAttachment> m_attachment;
    PassiveLookup m_passive; // its own object's, asked on every step
    Engine::Ref<InterfaceLinking> m_interface;
    Engine::Ref<HarpoonProjectile> m_previousProjectile;
    Engine::LayerMask m_raycastMask;
    float m_timeUntilNextShot = 0.0f;
};

} // namespace Game
