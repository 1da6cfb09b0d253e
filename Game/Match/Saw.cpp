/*
 * Damages enemies from the trigger callback and drives blade and particles from Update. The two
 * sides share only the time since the last damage: OnTriggerStay sets it to zero, Update lets it
 * grow, and IsCutting compares it with the linger time.
 */
#include "Game/Match/Saw.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/ParticleSystem.h"
#include "Game/Match/Health.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"

#include <glm/gtc/quaternion.hpp>

namespace Game
{

void Saw::Awake()
{
    m_attachment = GetComponent<ShipAttachment>();
}

void Saw::Start()
{
    // Read in Start, not Awake, because the ship builder sets the owner only after it has
    // instantiated the attachment.
    if (m_attachment)
        m_owner = m_attachment->owner;
}

void Saw::OnTriggerStay(Engine::Collider& other)
{
    if (m_passive.IsSet(GetGameObject()) || !m_attachment)
        return;
    Engine::Rigidbody* body = other.AttachedRigidbody();
    if (!IsEnemyBody(body, m_attachment->OwnerId()))
        return;
    Health* health = body->GetComponent<Health>();
    if (!health)
        return;
    // Scaled by the fixed step: 20 damage per second at a step of 0.02 s takes 0.4 each time.
    health->DealDamage(damage * Engine::Time::FixedDeltaTime(), m_owner.Get());
    // Reached only for an enemy body with Health, so touching anything else doesn't speed up the
    // blade.
    m_timeSinceLastDamage = 0.0f;
}

void Saw::Update()
{
    const float dt = Engine::Time::DeltaTime();
    m_timeSinceLastDamage += dt;
    const bool cutting = IsCutting();
    if (rotatingBlade)
    {
        // Lowering the z Euler angle is a turn about the blade's own z axis.
        const float degrees = -CurrentRotationSpeed() * dt;
        // Multiplying on the right turns the blade in its own frame. At 360 degrees per second and
        // a 0.01 s frame the turn is -3.6 degrees.
        rotatingBlade->SetLocalRotation(rotatingBlade->LocalRotation() *
                                        glm::angleAxis(glm::radians(degrees), Engine::Vectors::Forward));
    }
    if (damageParticles)
    {
        // Testing IsPlaying means Play and Stop are called on a change, not on every frame.
        if (cutting && !damageParticles->IsPlaying())
            damageParticles->Play();
        else if (!cutting && damageParticles->IsPlaying())
            damageParticles->Stop(true);
    }
}

} // namespace Game
