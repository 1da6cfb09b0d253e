/*
 * Turns the first collision with a rigid body into at most one effect and one dose of damage. The
 * collision handler runs a chain of early exits, and a flag raised near its start keeps later
 * contacts out.
 */
#include "Game/Match/Cannonball.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Health.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/TrackedObject.h"

namespace Game
{

void Cannonball::Awake()
{
    Track(*this);
}

void Cannonball::OnCollisionEnter(const Engine::Collision& collision)
{
    // A static obstacle (no rigid body) does not spend the hit.
    if (m_hitSomething || !collision.rigidbody)
        return;
    // Raised before the passive and side tests, so a ball that glances off a friendly ship cannot
    // hurt an enemy afterwards.
    m_hitSomething = true;
    Engine::GameObject& other = collision.rigidbody->GetGameObject();
    if (IsPassiveObject(other))
        return;
    const std::optional<int32_t> otherSide = SideOf(other);
    // A body without a side can be hurt; without the first test, two empty sides would compare
    // equal and spare it.
    if (otherSide && otherSide == SideOf(GetGameObject()))
        return;

    if (onHitEffectTemplate)
    {
        const Engine::Vector3 velocity = GetComponent<Engine::Rigidbody>()
                                             ? GetComponent<Engine::Rigidbody>()->Velocity()
                                             : Engine::Vector3(0);
        // The effect faces back along the flight; a ball almost at rest has no usable direction.
        const Engine::Quaternion facing =
            glm::length(velocity) > 1e-4f ? Engine::LookRotation(-velocity) : Engine::IdentityRotation;
        const InterfaceLinking* linking = InterfaceLinking::Find();
        Engine::GameObject& effect = Engine::Instantiate(onHitEffectTemplate, GetTransform().Position(),
                                                         facing, linking ? linking->effects.Get() : nullptr);
        Engine::Destroy(effect, 5.0f);
    }
    if (Health* health = other.GetComponent<Health>())
        health->DealDamage(damage, owner.Get());
}

} // namespace Game
