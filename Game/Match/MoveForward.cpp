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
}

void MoveForward::FixedUpdate()
{
    Engine::Rigidbody* body = m_body.Get();
    // A held (kinematic) body takes no force.
    if (!body || body->IsKinematic() || IsSetPassive(m_passive.Get()))
        return;
    if (const FloatingObject* floating = m_floating.Get())
        if (floating->AboveWater() || floating->IsDrowning())
            return;
    body->AddForce(GetTransform().Forward() * m_force, Engine::ForceMode::Force);
}

} // namespace Game
