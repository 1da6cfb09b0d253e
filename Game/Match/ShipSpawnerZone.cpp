/*
 * Draws and tests points in a rectangle aligned with the world axes; only the object's position
 * counts, not its rotation, and Contains ignores height.
 */
#include "Game/Match/ShipSpawnerZone.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"

#include <cmath>

namespace Game
{

Engine::Vector3 ShipSpawnerZone::GetRandomPoint() const
{
    const Engine::Vector3 centre = GetTransform().Position();
    // Halved below: with a width of 4, r1 lies in [-4, 4] and the offset in [-2, 2].
    const float r1 = Engine::Random::Range(-spawnAreaSize.x, spawnAreaSize.x);
    const float r2 = Engine::Random::Range(-spawnAreaSize.y, spawnAreaSize.y);
    return {centre.x + r1 / 2.0f, centre.y, centre.z + r2 / 2.0f};
}

bool ShipSpawnerZone::Contains(const Engine::Vector3& point) const noexcept
{
    const Engine::Vector3 centre = GetTransform().Position();
    return std::abs(point.x - centre.x) <= spawnAreaSize.x / 2.0f &&
           std::abs(point.z - centre.z) <= spawnAreaSize.y / 2.0f;
}

} // namespace Game
