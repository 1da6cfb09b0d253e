/*
 * Names the physics layers, then switches off the pairs that must not meet. The matrix set-up only
 * ever turns pairs off, so repeating it changes nothing, and it does not bring back a pair ignored
 * elsewhere.
 */
#include "Game/Match/GameLayers.h"

#include "Engine/Physics/Physics.h"

#include <array>

namespace Game
{

void RegisterGameLayers()
{
    Engine::Layers::SetName(GameLayers::Water, GameLayers::WATER_NAME);
    Engine::Layers::SetName(GameLayers::Ship, GameLayers::SHIP_NAME);
    Engine::Layers::SetName(GameLayers::Bomb, GameLayers::BOMB_NAME);
    Engine::Layers::SetName(GameLayers::Projectile, GameLayers::PROJECTILE_NAME);
    Engine::Layers::SetName(GameLayers::Border, GameLayers::BORDER_NAME);
    Engine::Layers::SetName(GameLayers::Dock, GameLayers::DOCK_NAME);
    SetupLayerCollisionMatrix();
}

void SetupLayerCollisionMatrix()
{
    using Engine::Physics;
    constexpr std::array seaLayers{GameLayers::Default, GameLayers::Ship, GameLayers::Bomb,
                                   GameLayers::Projectile, GameLayers::Border};
    // Pairs made up of water and docks alone are not touched by this loop.
    for (int layer : seaLayers)
    {
        // The sea surface is the buoyancy rule, not a collider; docks are scenery.
        Physics::IgnoreLayerCollision(GameLayers::Water, layer, true);
        Physics::IgnoreLayerCollision(GameLayers::Dock, layer, true);
    }
    Physics::IgnoreLayerCollision(GameLayers::Border, GameLayers::Border, true);
    // With this pair and border against border off, ships, the bomb and projectiles are the listed
    // layers whose border contacts stay untouched.
    Physics::IgnoreLayerCollision(GameLayers::Border, GameLayers::Default, true);
    Physics::IgnoreLayerCollision(GameLayers::Projectile, GameLayers::Projectile, true);
}

} // namespace Game
