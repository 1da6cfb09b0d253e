#pragma once
// Small rules shared by the match components: passive bodies, sides, the weapons' enemy
// filter and the horizontal clearance of spawn points.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace Engine
{
class Rigidbody;
}

namespace Game
{

// True when the object carries a Passive that is set.
[[nodiscard]] bool IsPassiveObject(const Engine::GameObject& object);
// Sets the object's Passive flag, adding the component when absent.
void SetPassiveObject(Engine::GameObject& object, bool passive);
// Makes every body of the object and its children kinematic, or dynamic again. A docked ship
// and its fitted bumpers follow their transforms together.
void SetBodiesKinematic(Engine::GameObject& object, bool kinematic);
// The side id of the object's PlayerId, or none when it has no PlayerId.
[[nodiscard]] std::optional<int32_t> SideOf(const Engine::GameObject& object);
// Sets the object's side id, adding a PlayerId when absent.
void SetSide(Engine::GameObject& object, int32_t side);

// The weapons' enemy filter: the body exists, its object is not passive, and its side (when
// it has one) differs from `ownSide`. Bodies without a side count as enemies.
[[nodiscard]] bool IsEnemyBody(const Engine::Rigidbody* body, int32_t ownSide);

// Distance in the horizontal plane (heights ignored).
[[nodiscard]] inline float HorizontalDistance(const Engine::Vector3& a, const Engine::Vector3& b) noexcept
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Unit direction from `from` to `to` in the horizontal plane; zero when they coincide.
[[nodiscard]] Engine::Vector3 HorizontalDirection(const Engine::Vector3& from,
                                                  const Engine::Vector3& to) noexcept;

// True when any live sailing ship (docked ships of the local player excepted, `ignored`
// excepted) lies within 2 x `noSpawnRadius`, measured horizontally, of `point`.
class Ship;
[[nodiscard]] bool IsSpawnPointBlocked(const Engine::Vector3& point, float noSpawnRadius,
                                       const Ship* ignored = nullptr);

} // namespace Game
