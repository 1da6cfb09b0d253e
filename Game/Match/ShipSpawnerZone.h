#pragma once
// A rectangle of sea where a side may put new ships, centred on the zone's position.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Game
{

class ShipSpawnerZone final : public Engine::Component
{
public:
    Engine::Vector2 spawnAreaSize{4.0f, 4.0f}; // x: width along world x, y: depth along world z

    // A uniform point of the zone (two draws: x, then z).
    [[nodiscard]] Engine::Vector3 GetRandomPoint() const;
    // True when `point` lies inside the zone horizontally, edges included.
    [[nodiscard]] bool Contains(const Engine::Vector3& point) const noexcept;
};

} // namespace Game
