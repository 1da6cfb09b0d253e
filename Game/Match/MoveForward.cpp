/*
 * Pushes its body forward on each physics step from raw pointers that LookUp takes out of the Refs
 * filled in Awake.
 */
#include "Game/Match/MoveForward.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/Passive.h"

namespace Game
{

void MoveForward::Awake()
{
    m_passive = GetComponent<Passive>();
    m_body = GetComponent<Engine::Rigidbody>();
    m_floating = GetComponent<FloatingObject>();
    m_seenAt = 0;
}

void MoveForward::LookUp() noexcept
{
    m_bodySeen = m_body.Get();
    m_passiveSeen = m_passive.Get();
    m_floatingSeen = m_floating.Get();
    m_seenAt = Engine::Object::Invalidations();
}

void MoveForward::FixedUpdate()
{
    // Destroying an object can leave the raw pointers dangling, so this check has to come before
    // any of them is read.
    if (m_seenAt != Engine::Object::Invalidations())
        LookUp();
    Engine::Rigidbody* body = m_bodySeen;
    // A held (kinematic) body takes no force.
    if (!body || body->IsKinematic() || IsSetPassive(m_passiveSeen))
        return;
    // A body without a FloatingObject skips this test and is pushed wherever it is.
    if (const FloatingObject* floating = m_floatingSeen)
        if (floating->AboveWater() || floating->IsDrowning())
            return;
    body->AddForce(GetTransform().Forward() * m_force, Engine::ForceMode::Force);
}

} // namespace Game
