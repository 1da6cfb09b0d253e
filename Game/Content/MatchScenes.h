#pragma once
// The battle scenes ("GameplayScene", "NarrowsScene"): the sea with its borders, the bomb, the
// finish lines, both docks, energy pools, spawn zones, the launcher's input surface, the bot,
// the result panel and the camera. Built from a layout so that tests can build small ones.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Platform/Input.h"
#include "Engine/Render/Camera.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Ships/ShipsConfig.h"

#include <functional>
#include <memory>
#include <string>

namespace Game
{
class Autopilot;
class Bomb;
class BotBehaviour;
class GameSceneController;
class GameWinConditions;
class InterfaceLinking;
class KeepTheBombVisible;
class MatchStatistics;
class PlayerEnergy;
class ResultScreenPanel;
class ShipDock;
class ShipSpawnerDragAndDrop;
class ShipSpawnerZone;
} // namespace Game

namespace Game::MatchScenes
{

inline constexpr const char* GAMEPLAY_SCENE = "GameplayScene";
inline constexpr const char* NARROWS_SCENE = "NarrowsScene";

// The two configuration assets a match runs on.
struct MatchAssets
{
    std::shared_ptr<const SimulationConfig> simulation;
    std::shared_ptr<const ShipsConfig> ships; // each hull knows its template's slot count
    std::string simulationError;              // empty, or why "SimulationConfig" could not be read
    std::string shipsError;                   // empty, or why "ShipsConfig" could not be read
};

// Loads "SimulationConfig" and "ShipsConfig" once for the whole run (code defaults, logged,
// when they fail); start-up hands the same catalogue to the ships registry.
[[nodiscard]] const MatchAssets& DefaultAssets();

// Where things lie along the sea (z from the local player's side at -z to the bot's at +z).
struct Layout
{
    float finishLineZ = 12.0f;             // |z| of both finish lines
    Engine::Vector2 zoneSize{12.0f, 4.0f}; // both spawn zones
    float zoneZ = 9.0f;                    // |z| of the zones' centres
    float dockZ = 17.5f;                   // |z| of the dock rows
    float dockSpacing = 3.2f;              // x between two slots
    int dockSlots = 4;
    float bombZ = 0.0f;
    float botPositionOffset = 1.5f; // the bot's aiming spread
    Engine::Vector3 cameraPosition{0.0f, 27.0f, -30.0f};
    Engine::Vector3 cameraTarget{0.0f, 0.0f, -5.0f};
    bool withBot = true;
};

[[nodiscard]] Layout GameplayLayout();
// A shorter, narrower strip: quicker, closer fights.
[[nodiscard]] Layout NarrowsLayout();

// What a built match holds, for tests, the benchmark and the headless runner.
struct MatchObjects
{
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<InterfaceLinking> linking;
    Engine::Ref<PlayerEnergy> playerEnergy;
    Engine::Ref<PlayerEnergy> botEnergy;
    Engine::Ref<ShipSpawnerZone> playerZone;
    Engine::Ref<ShipSpawnerZone> enemyZone;
    Engine::Ref<Bomb> bomb;
    Engine::Ref<GameWinConditions> winConditions;
    Engine::Ref<KeepTheBombVisible> keepTheBombVisible;
    Engine::Ref<ShipDock> playerDock;
    Engine::Ref<ShipDock> enemyDock;
    Engine::Ref<BotBehaviour> bot;
    Engine::Ref<ShipSpawnerDragAndDrop> spawner;
    Engine::Ref<ResultScreenPanel> resultPanel;
    Engine::Ref<MatchStatistics> statistics; // time, ships launched and sunk, for the result panel
    Engine::Ref<Engine::GameObject> victoryVisuals;
    Engine::Ref<Engine::GameObject> defeatVisuals;
    Engine::Ref<GameSceneController> controller;
};

// Builds a match in the active scene. Call inside World::BuildGroup (a scene builder is one)
// so that the parts find each other when they wake. The templates must be registered.
MatchObjects Build(const MatchAssets& assets, const Layout& layout);

// Adds an autopilot playing the local side; its pointer events go to `sink`.
Autopilot& AddAutopilot(const MatchObjects& match, std::function<void(const Engine::PointerEvent&)> sink);

// Registers the layers, the ship, bomb, projectile and effect templates, and both scenes.
void RegisterContent();

} // namespace Game::MatchScenes
