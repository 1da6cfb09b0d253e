/*
 * Moves a harpoon by script to its aim point, then joins it to the target body and hands it over
 * to physics. Update flies it, redraws the rope and, once it is stuck, deals damage over time and
 * counts down to removal; FixedUpdate applies the rope's pull. The flag m_attached separates the
 * two phases and is set only in Strike. A target lost in flight, or a rope attachment lost while
 * stuck, ends the harpoon early.
 */
#include "Game/Match/HarpoonProjectile.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/FixedJoint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/LineRenderer.h"
#include "Game/Match/Health.h"
#include "Game/Match/Ship.h"

namespace Game
{

void HarpoonProjectile::Awake()
{
    // Kinematic from the start: it flies by script, not under gravity.
    m_body = GetComponent<Engine::Rigidbody>();
    if (m_body)
        m_body->SetKinematic(true);
}

void HarpoonProjectile::Start()
{
    // Read here and not in Awake, because the launcher sets the owner only after creating the
    // harpoon.
    if (owner)
        m_ownerBody = owner->GetComponent<Engine::Rigidbody>();
}

void HarpoonProjectile::Update()
{
    const float dt = Engine::Time::DeltaTime();
    if (!m_attached)
    {
        if (!target)
        {
            Engine::Destroy(GetGameObject());
            return;
        }
        Fly(dt);
    }
    if (rope && RopeAttachment)
    {
        rope->SetPositionCount(2);
        rope->SetPosition(0, GetTransform().Position());
        rope->SetPosition(1, RopeAttachment->Position());
    }
    // Scaled by frame time: 5 per second over a 0.02 s frame takes 0.1 hit points. The frame of
    // the strike already counts.
    if (m_attached && m_targetHealth)
        m_targetHealth->DealDamage(damagePerSecond * dt, owner.Get());
    if (m_attached)
    {
        m_timer -= dt;
        if (m_timer < 0.0f)
            Engine::Destroy(GetGameObject());
    }
}

void HarpoonProjectile::Fly(float dt)
{
    // Worked out anew each frame from the target's local space, so the harpoon follows a ship that
    // moves or turns.
    const Engine::Vector3 aim = target->GetTransform().TransformPoint(targetPosition);
    Engine::Transform& self = GetTransform();
    const Engine::Vector3 toAim = aim - self.Position();
    const float distance = glm::length(toAim);
    if (distance > 1e-5f)
        self.LookAt(aim);
    const float step = speed * dt;
    // At speed 5 and a 0.02 s frame the step is 0.1: from 0.5 away it advances by 0.1, from 0.1 or
    // less it lands exactly on the aim point instead of overshooting.
    if (step < distance)
        self.SetPosition(self.Position() + toAim / distance * step);
    else
        Strike(aim);
}

void HarpoonProjectile::Strike(const Engine::Vector3& aim)
{
    GetTransform().SetPosition(aim);
    if (m_body)
        m_body->MovePosition(aim);
    m_targetHealth = target->GetComponent<Health>();
    if (m_targetHealth)
        m_targetHealth->DealDamage(damageOnHit, owner.Get());
    m_attached = true;
    GetGameObject().AddComponent<Engine::FixedJoint>().SetConnectedBody(target.Get());
    m_timer = pullingTime;
    // Dynamic only now that the joint holds it, so that the rope's force can act on it.
    if (m_body)
        m_body->SetKinematic(false);
}

void HarpoonProjectile::FixedUpdate()
{
    if (!m_attached)
        return;
    if (!RopeAttachment)
    {
        Engine::Destroy(GetGameObject());
        return;
    }
    const Engine::Vector3 from = GetTransform().Position();
    const Engine::Vector3 to = RopeAttachment->Position();
    const Engine::Vector3 delta = to - from;
    const float length = glm::length(delta);
    if (length < 1e-5f)
        return;
    // The pull has the same strength at any rope length: a delta of (6, 0, 8) has length 10, so a
    // force of 5 gives (3, 0, 4).
    const Engine::Vector3 pull = delta / length * pullingForce;
    if (m_body)
        m_body->AddForce(pull);
    // The opposite force acts at the rope's end and not at the ship's centre, so it can turn the
    // owner as well as drag it.
    if (m_ownerBody)
        m_ownerBody->AddForceAtPosition(-pull, to);
}

} // namespace Game
