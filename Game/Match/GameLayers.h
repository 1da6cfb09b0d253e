#pragma once
// The game's physics layers and which of them collide. Named once at start-up (and by test
// fixtures) with RegisterGameLayers.

#include "Engine/Core/Layers.h"

namespace Game
{

struct GameLayers
{
    static constexpr int Default = Engine::Layers::Default;
    static constexpr int Water = 4; // the engine's built-in "Water"
    static constexpr int Ship = 8;  // hulls and their attachments, on the sea and docked
    static constexpr int Bomb = 9;
    static constexpr int Projectile = 10; // cannonballs and harpoons
    static constexpr int Border = 11;     // level border triggers
    static constexpr int Dock = 12;       // dock scenery and slots

    static constexpr const char* SHIP_NAME = "Ship";
    static constexpr const char* BOMB_NAME = "Bomb";
    static constexpr const char* PROJECTILE_NAME = "Projectile";
    static constexpr const char* WATER_NAME = "Water";
    static constexpr const char* BORDER_NAME = "Border";
    static constexpr const char* DOCK_NAME = "Dock";
};

// Names the layers and sets up the collision matrix; safe to call more than once.
void RegisterGameLayers();
// The matrix alone: water and docks touch nothing on the sea, borders only feel ships,
// the bomb and projectiles, and projectiles pass through each other.
void SetupLayerCollisionMatrix();

} // namespace Game
