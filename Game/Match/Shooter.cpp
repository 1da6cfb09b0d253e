/*
 * Counts a reload down in Update and, when it has run out, lets Fire launch a projectile and a
 * short-lived effect, each optional. Awake looks up the attachment, which gives the ball its side
 * and leads to the ship whose colliders it must ignore. Start arms the timer and looks up the
 * InterfaceLinking object once; without it Update never reaches Fire, which dereferences it
 * unchecked.
 */
#include "Game/Match/Shooter.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"

#include <vector>

namespace Game
{

void Shooter::Awake()
{
    m_attachment = GetComponent<ShipAttachment>();
}

void Shooter::Start()
{
    m_timeUntilNextShot = initialDelay;
    m_interface = InterfaceLinking::Find();
}

void Shooter::Update()
{
    m_timeUntilNextShot -= Engine::Time::DeltaTime();
    // The reload first: it is the cheapest test and the one that holds most frames.
    if (m_timeUntilNextShot > 0.0f || !m_interface || m_passive.IsSet(GetGameObject()))
        return;
    Fire();
    // Set, not added to, so overshoot is dropped and a long wait ends in one shot, not a burst: a
    // timer at -7 with an interval of 1 goes back to 1.
    m_timeUntilNextShot = shootingInterval;
}

void Shooter::Fire()
{
    const Engine::Vector3 muzzle = launchPoint ? launchPoint->Position() : GetTransform().Position();
    const Engine::Quaternion rotation = GetTransform().Rotation();
    if (projectileTemplate)
    {
        Engine::GameObject& ball =
            Engine::Instantiate(projectileTemplate, muzzle, rotation, m_interface->projectiles.Get());
        if (auto* body = ball.GetComponent<Engine::Rigidbody>())
            body->AddForce(GetTransform().Forward() * shootingForce, Engine::ForceMode::Impulse);
        SetSide(ball, m_attachment ? m_attachment->OwnerId() : 0);

        // The ball must not hit its own ship, nor the ship's other attachments.
        if (Ship* owner = m_attachment ? m_attachment->owner.Get() : nullptr)
        {
            // Pooled lists: a shot in a steady frame allocates nothing.
            std::vector<Engine::Collider*, Engine::PoolAllocator<Engine::Collider*>> ballColliders;
            std::vector<Engine::Collider*, Engine::PoolAllocator<Engine::Collider*>> shipColliders;
            ball.GetComponentsInChildren(ballColliders, true);
            owner->GetGameObject().GetComponentsInChildren(shipColliders, true);
            // Ignoring works on one pair of colliders at a time, so a ball with 1 and a ship with
            // 5 need 5 calls.
            for (Engine::Collider* a : ballColliders)
                for (Engine::Collider* b : shipColliders)
                    Engine::Physics::IgnoreCollision(*a, *b);
        }
    }
    if (onFireEffectTemplate)
    {
        Engine::GameObject& effect =
            Engine::Instantiate(onFireEffectTemplate, muzzle, rotation, m_interface->effects.Get());
        Engine::Destroy(effect, 5.0f);
    }
}

} // namespace Game
