#pragma once
// The match's own templates: the bomb, the projectiles, the transient effects, and the
// weapons that arm the catalogue's attachment templates.

#include "Game/Match/SimulationConfig.h"

namespace Engine
{
class GameObject;
}

namespace Game::MatchTemplates
{

inline constexpr const char* BOMB = "Match/Bomb";
inline constexpr const char* CANNONBALL = "Match/Projectiles/Cannonball";
inline constexpr const char* HARPOON = "Match/Projectiles/Harpoon";
inline constexpr const char* EXPLOSION = "Match/Effects/Explosion";
inline constexpr const char* MUZZLE_FLASH = "Match/Effects/MuzzleFlash";
inline constexpr const char* IMPACT = "Match/Effects/Impact";

// Weapon tuning of the four attachment kinds.
struct WeaponTuning
{
    float sawDamagePerSecond = 45.0f;
    float sawIdleSpeed = 180.0f;     // degrees per second
    float sawCuttingSpeed = 900.0f;  // degrees per second
    float cannonInterval = 1.4f;     // seconds
    float cannonInitialDelay = 0.6f; // seconds
    float cannonForce = 1.6f;        // impulse on a 0.2 kg ball: 8 units per second
    float cannonballDamage = 14.0f;
    float harpoonInterval = 2.5f;     // seconds of reload after the harpoon is gone
    float harpoonInitialDelay = 0.5f; // seconds
    float harpoonRange = 7.0f;        // world units
    float bumperDamage = 12.0f;
    float bumperImpulse = 4.0f;
    float bumperKickback = 0.4f;
    float bumperReload = 1.0f; // seconds
};

// Registers the bomb, projectile and effect templates; the sea sets the removal limits.
void Register(const SimulationSeaConfig& sea = {}, const WeaponTuning& weapons = {});
// Wraps the registered attachment templates so that each also carries its weapon.
// Call after the ship templates are registered; calling it again adds nothing twice.
void ArmAttachments(const WeaponTuning& weapons = {});

} // namespace Game::MatchTemplates
