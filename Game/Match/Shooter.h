#pragma once
// A cannon: fires a cannonball straight ahead at a fixed rhythm, after an initial delay.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/Passive.h"

namespace Game
{

class ShipAttachment;
class InterfaceLinking;

class Shooter final : public Engine::Component
{
public:
    Engine::Template projectileTemplate;   // the cannonball (a Rigidbody with a Cannonball)
    Engine::Template onFireEffectTemplate; // muzzle flash; optional
    Engine::Ref<Engine::Transform> launchPoint;
    float shootingInterval = 1.0f; // seconds between shots
    float initialDelay = 0.0f;     // seconds before the first shot
    float shootingForce = 1.0f;    // launch impulse

    [[nodiscard]] float TimeUntilNextShot() const noexcept { return m_timeUntilNextShot; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Fire();

    Engine::Ref<ShipAttachment> m_attachment;
    PassiveLookup m_passive; // its own object's, asked on every step
    Engine::Ref<InterfaceLinking> m_interface;
    float m_timeUntilNextShot = 0.0f; // keeps running while passive
};

} // namespace Game
