#pragma once
// A bumper: shoves an enemy ship inside its trigger away with a periodic blow, taking a
// kickback itself.

#include "Engine/Core/Component.h"
#include "Game/Match/Passive.h"

namespace Engine
{
class Rigidbody;
}

namespace Game
{

class Ship;
class ShipAttachment;

class Bumper final : public Engine::Component
{
public:
    float damage = 0.0f;     // of one blow
    float impulse = 0.0f;    // given to the enemy ship
    float kickback = 0.0f;   // given back to the bumper's own body
    float reloadTime = 1.0f; // seconds between blows

    [[nodiscard]] float ReloadTimer() const noexcept { return m_timer; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay(Engine::Collider& other) override;

private:
    Engine::Ref<ShipAttachment> m_attachment;
    PassiveLookup m_passive; // its own object's, asked on every step
    Engine::Ref<Ship> m_owner;
    Engine::Ref<Engine::Rigidbody> m_body;
    float m_timer = 0.0f; // seconds until the next blow may land
};

} // namespace Game
