/*
 * One countdown gates every blow: frames run it down, and a trigger contact with an enemy ship's
 * body lands only once it has reached zero. A blow pushes the target along the horizontal line
 * from bumper to ship, pushes the bumper's own body the opposite way if it has one, and deals
 * damage in the owner's name.
 */
#include "Game/Match/Bumper.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Health.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"

namespace Game
{

void Bumper::Awake()
{
    m_attachment = GetComponent<ShipAttachment>();
}

void Bumper::Start()
{
    if (m_attachment)
        m_owner = m_attachment->owner;
    m_body = GetComponent<Engine::Rigidbody>();
}

void Bumper::Update()
{
    m_timer -= Engine::Time::DeltaTime();
}

void Bumper::OnTriggerStay(Engine::Collider& other)
{
    // Cheapest tests first: every touching pair asks on every step.
    if (m_timer > 0.0f || !m_attachment || m_passive.IsSet(GetGameObject()))
        return;
    Engine::Rigidbody* body = other.AttachedRigidbody();
    // Exact here: stays are never delivered from inside a ship's OnDestroy.
    if (!body || !body->GetGameObject().GetComponent<Ship>() || !IsEnemyBody(body, m_attachment->OwnerId()))
        return;
    const Engine::Vector3 d = HorizontalDirection(GetTransform().Position(), body->GetTransform().Position());
    body->AddForce(d * impulse, Engine::ForceMode::Impulse);
    if (m_body)
        m_body->AddForce(-d * kickback, Engine::ForceMode::Impulse);
    if (Health* health = body->GetComponent<Health>())
        health->DealDamage(damage, m_owner.Get());
    // The timer is shared by all targets: with two enemies inside and a reloadTime of 1, the first
    // one reported takes the blow and the other waits.
    m_timer = reloadTime;
}

} // namespace Game
