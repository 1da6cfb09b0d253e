#pragma once
// The hull and attachment templates named by the ship catalogue (resources/ShipsConfig.json).
// Hulls differ in size, mass, hit points, thrust and slot layout; every hull carries what a
// ship on the sea needs (body, collider, health, side, passive flag, buoyancy with its
// marker, own gravity, propulsion, the two removal rules, slots, attachments container,
// explosion effect and energy-cost label).

#include "Engine/Core/Math.h"
#include "Game/Match/SimulationConfig.h"

#include <span>
#include <string>
#include <vector>

namespace Engine
{
class GameObject;
}

namespace Game::ShipTemplates
{

inline constexpr const char* SKIFF = "Ships/Hulls/Skiff";
inline constexpr const char* FRIGATE = "Ships/Hulls/Frigate";
inline constexpr const char* DREADNOUGHT = "Ships/Hulls/Dreadnought";
inline constexpr const char* SAW = "Ships/Attachments/Saw";
inline constexpr const char* CANNON = "Ships/Attachments/Cannon";
inline constexpr const char* HARPOON_LAUNCHER = "Ships/Attachments/HarpoonLauncher";
inline constexpr const char* BUMPER = "Ships/Attachments/Bumper";

// Names of the children that other parts look up.
inline constexpr const char* ARCHIMEDES_MARKER = "ArchimedesMarker";
inline constexpr const char* KEEL = "Keel";
inline constexpr const char* SLOTS = "Slots";
inline constexpr const char* ATTACHMENTS = "Attachments";
inline constexpr const char* EXPLOSION = "Explosion";
inline constexpr const char* ENERGY_COST = "EnergyCost";
inline constexpr const char* BLADE = "Blade";              // the saw's rotating blade
inline constexpr const char* LAUNCH_POINT = "LaunchPoint"; // muzzle of the cannon and the harpoon launcher

// How one hull sails and floats.
struct HullSpec
{
    std::string path;
    Engine::Vector3 size{1.0f}; // world units of the hull's box collider
    float mass = 1.0f;          // kilograms
    float hitPoints = 100.0f;
    float force = 5.0f;                 // newtons of thrust; top speed = force / (mass x water drag)
    std::vector<Engine::Vector3> slots; // local positions on the deck, slot id = index
};

// Shared by every hull: the buoyancy and drag tuning.
struct FloatTuning
{
    float archimedesDelta = 1.0f;            // world units: a 1-unit band keeps hulls riding high
    float archimedesForceCoefficient = 1.5f; // pushes a diving hull back up quickly
    float underWaterDrag = 2.5f;             // per second: damps the bobbing, sets the top speed
    float aboveWaterDrag = 0.1f;             // per second: a falling hull is barely slowed
    float fallingGravity = 2.0f;             // a dropped hull falls visibly fast
    float normalGravity = 1.0f;
    // Buoyancy acts a hull's height above its centre and its weight as far below: the pair of
    // forces rights a hull that tips, strongly enough to carry the bomb's weight on the bow
    // level.
    float markerHeight = 1.0f; // fraction of the hull's height above its centre
    float keelDepth = 1.0f;    // fraction of the hull's height below its centre
    float angularDrag = 4.0f;  // per second: a hull nudged off its heading does not swing on
    float maxDepth = 10.0f;    // world units before a sinking hull is removed
};

// The three hulls of the catalogue, in catalogue order.
[[nodiscard]] std::span<const HullSpec> Hulls();

// Builds a hull on `root` (used by the registered templates; tests and benches can build
// variants).
void BuildHull(Engine::GameObject& root, const HullSpec& hull, const SimulationSeaConfig& sea,
               const FloatTuning& tuning = {});

// Registers every hull and attachment template. The sea strip sets the too-far limits.
void Register(const SimulationSeaConfig& sea = {});

} // namespace Game::ShipTemplates
