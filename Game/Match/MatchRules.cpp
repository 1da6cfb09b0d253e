/*
 * Reads and changes the facts that match components share about an object, its passive flag and
 * its side, and tests bodies and spawn points against them. Flag and side live in components on
 * the object itself, so the readers accept a missing component and the setters add one.
 */
#include "Game/Match/MatchRules.h"

#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Passive.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/ObjectTracker.h"

#include <vector>

namespace Game
{

bool IsPassiveObject(const Engine::GameObject& object)
{
    const Passive* passive = object.GetComponent<Passive>();
    // An object without the component counts as not passive.
    return passive && passive->IsPassive;
}

void SetPassiveObject(Engine::GameObject& object, bool passive)
{
    Passive* component = object.GetComponent<Passive>();
    if (!component)
        component = &object.AddComponent<Passive>();
    component->IsPassive = passive;
}

void SetBodiesKinematic(Engine::GameObject& object, bool kinematic)
{
    std::vector<Engine::Rigidbody*, Engine::PoolAllocator<Engine::Rigidbody*>> bodies; // a spawn's
    object.GetComponentsInChildren(bodies, true);
    for (Engine::Rigidbody* body : bodies)
        body->SetKinematic(kinematic);
}

std::optional<int32_t> SideOf(const Engine::GameObject& object)
{
    if (const PlayerId* id = object.GetComponent<PlayerId>())
        return id->Id;
    return std::nullopt;
}

void SetSide(Engine::GameObject& object, int32_t side)
{
    PlayerId* id = object.GetComponent<PlayerId>();
    if (!id)
        id = &object.AddComponent<PlayerId>();
    id->Id = side;
}

bool IsEnemyBody(const Engine::Rigidbody* body, int32_t ownSide)
{
    if (!body)
        return false;
    const Engine::GameObject& object = body->GetGameObject();
    if (IsPassiveObject(object))
        return false;
    const std::optional<int32_t> side = SideOf(object);
    // With ownSide 1, a body of side 2 or of no side is an enemy, and one of side 1 is not.
    return !side || *side != ownSide;
}

Engine::Vector3 HorizontalDirection(const Engine::Vector3& from, const Engine::Vector3& to) noexcept
{
    Engine::Vector3 d = to - from;
    d.y = 0.0f;
    const float length = glm::length(d);
    // From (0, 5, 0) to (3, 9, 4) the flattened difference is (3, 0, 4), its length 5 and the
    // result (0.6, 0, 0.8). Points directly above each other give zero, so callers can't count on
    // a unit vector.
    return length > 1e-6f ? d / length : Engine::Vector3(0.0f);
}

bool IsSpawnPointBlocked(const Engine::Vector3& point, float noSpawnRadius, const Ship* ignored)
{
    // The radius counts once for each of the two ships: with 1.5 the limit is 3, and a ship
    // exactly 3 away still blocks.
    const float limit = 2.0f * noSpawnRadius;
    for (Ship* ship : ObjectTracker::Get<Ship>())
    {
        if (!ship || ship == ignored || ship->GetComponent<SelectableShipMarker>())
            continue;
        if (HorizontalDistance(ship->GetTransform().Position(), point) <= limit)
            return true;
    }
    return false;
}

} // namespace Game
