/*
 * Keeps one harpoon in play at a time and fires the next when the reload is over and an enemy is
 * in line. FixedUpdate drives it: while the last harpoon exists it only keeps the tip hidden;
 * afterwards it counts down and casts a ray once the cheaper tests pass. The body and local hit
 * point found by CanSeeEnemy go on to Shoot, which hands them to the new harpoon.
 */
#include "Game/Match/HarpoonShooter.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/HarpoonProjectile.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/ShipAttachment.h"

namespace Game
{

void HarpoonShooter::Awake()
{
    m_attachment = GetComponent<ShipAttachment>();
}

void HarpoonShooter::Start()
{
    m_interface = InterfaceLinking::Find();
    m_raycastMask = Engine::Layers::Mask({"Ship"});
    m_timeUntilNextShot = initialDelay;
}

void HarpoonShooter::FixedUpdate()
{
    const bool harpoonExists = static_cast<bool>(m_previousProjectile);
    if (harpoonTip)
        harpoonTip->SetActive(!harpoonExists);
    if (harpoonExists)
        return;
    // Keeps falling below zero while no enemy is in sight, so a loaded launcher fires on the first
    // step that finds one. With an interval of 1 s and steps of 0.02 s a reload takes about 50
    // steps.
    m_timeUntilNextShot -= Engine::Time::FixedDeltaTime();
    // The reload first: it is the cheapest test and the one that holds most steps.
    if (m_timeUntilNextShot > 0.0f || !m_interface || m_passive.IsSet(GetGameObject()))
        return;
    Engine::Rigidbody* target = nullptr;
    Engine::Vector3 localAim{0.0f};
    if (!CanSeeEnemy(target, localAim))
        return;
    Shoot(*target, localAim);
    m_timeUntilNextShot = shootingInterval;
}

bool HarpoonShooter::CanSeeEnemy(Engine::Rigidbody*& target, Engine::Vector3& position) const
{
    target = nullptr;
    position = Engine::Vector3(0.0f);
    const Engine::Transform& from = launchPoint ? *launchPoint : GetTransform();
    Engine::Vector3 origin = from.Position();
    // The ray runs level at half the launch height: a launch point at y = 2 looks along y = 1.
    origin.y *= 0.5f;
    Engine::Vector3 direction = from.Forward();
    direction.y = 0.0f;
    // A launch point facing straight up or down has no horizontal direction to normalise.
    if (glm::length(direction) < 1e-6f || !m_attachment)
        return false;
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast({origin, glm::normalize(direction)}, hit, maxShootingDistance,
                                  m_raycastMask))
        return false;
    // Only the body that was hit is judged, so a friendly or passive ship in front blocks the shot
    // at an enemy behind it.
    if (!IsEnemyBody(hit.rigidbody, m_attachment->OwnerId()))
        return false;
    target = hit.rigidbody;
    position = hit.rigidbody->GetTransform().InverseTransformPoint(hit.point);
    return true;
}

void HarpoonShooter::Shoot(Engine::Rigidbody& target, const Engine::Vector3& localAim)
{
    // Relies on the caller's tests: FixedUpdate has checked m_interface and CanSeeEnemy has
    // checked m_attachment.
    const Engine::Transform& from = launchPoint ? *launchPoint : GetTransform();
    Engine::GameObject& object = Engine::Instantiate(
        harpoonTemplate, from.Position(), GetTransform().Rotation(), m_interface->projectiles.Get());
    HarpoonProjectile* harpoon = object.GetComponent<HarpoonProjectile>();
    SetSide(object, m_attachment->OwnerId());
    if (!harpoon)
        return;
    // This reference is what hides the tip and holds the reload until the harpoon is destroyed.
    m_previousProjectile = harpoon;
    harpoon->RopeAttachment = launchPoint ? launchPoint : Engine::Ref<Engine::Transform>(GetTransform());
    harpoon->owner = m_attachment->owner;
    harpoon->target = &target;
    harpoon->targetPosition = localAim;
}

} // namespace Game
