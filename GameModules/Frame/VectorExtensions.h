#pragma once
// Vectors with one component replaced. (Colours have Color::WithAlpha, layer masks
// LayerMask::Contains in the engine already.)

#include "Engine/Core/Math.h"

namespace Game
{

[[nodiscard]] constexpr Engine::Vector3 WithX(Engine::Vector3 v, float x) noexcept
{
    return {x, v.y, v.z};
}
[[nodiscard]] constexpr Engine::Vector3 WithY(Engine::Vector3 v, float y) noexcept
{
    return {v.x, y, v.z};
}
[[nodiscard]] constexpr Engine::Vector3 WithZ(Engine::Vector3 v, float z) noexcept
{
    return {v.x, v.y, z};
}
[[nodiscard]] constexpr Engine::Vector2 XY(Engine::Vector3 v) noexcept
{
    return {v.x, v.y};
}

} // namespace Game
