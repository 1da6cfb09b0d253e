#pragma once
// The computer opponent: at random intervals it may launch a ship, the more eagerly the
// fuller its pool, aimed in line with the bomb, with one of the local player's ships, or at a
// plain point of its zone; the spot must be clear and the ship strictly affordable.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Game/Ships/ShipDef.h"
#include "GameModules/Frame/WeightedRandomBag.h"

#include <memory>
#include <vector>

namespace Game
{

class Ship;
class PlayerEnergy;
class ShipSpawnerZone;
class InterfaceLinking;
struct ShipsConfig;
struct SimulationConfig;
struct SimulationBotsConfig;

class BotBehaviour final : public Engine::Component
{
public:
    enum class Decision
    {
        ToBomb = 0,
        ToEnemyShip = 1,
        Random = 2,
    };

    std::shared_ptr<const SimulationConfig> simulationConfig;
    std::shared_ptr<const ShipsConfig> shipsConfig;
    Engine::Ref<PlayerEnergy> playerEnergy; // the one on the same object unless set
    Engine::Ref<ShipSpawnerZone> spawnZone;
    float randomPositionOffset = 1.0f; // world units: largest shift of an aimed point along x and z

    // Launch probability at a pool filled to `energyPercentage` (0..1).
    [[nodiscard]] float GetSpawnDecisionChance(float energyPercentage) const;
    // A zone point, possibly moved in line with a target (draws: zone x, z, offsets, decision).
    [[nodiscard]] Engine::Vector3 GetRandomSpawnPosition();

    [[nodiscard]] float Timer() const noexcept { return m_timer; }
    void SetTimer(float seconds) noexcept { m_timer = seconds; }
    [[nodiscard]] Decision LastDecision() const noexcept { return m_lastDecision; }
    [[nodiscard]] Ship* LastSpawnedShip() const noexcept { return m_lastSpawned.Get(); }
    [[nodiscard]] int LaunchCount() const noexcept { return m_launchCount; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    [[nodiscard]] const SimulationBotsConfig* Bots() const;
    [[nodiscard]] float DrawInterval() const;
    void Decide();

    WeightedRandomBag<Decision> m_randomDecisions;
    std::vector<ShipDef> m_fleetBuffer; // reused copy of the enemy fleet: assigning keeps its room
    std::vector<size_t> m_affordable;   // reused indices into m_fleetBuffer
    std::vector<Ship*> m_shipsBuffer;   // reused list of candidate targets, filled and used at once
    Engine::Ref<InterfaceLinking> m_interfaceLinking;
    Engine::Ref<Ship> m_lastSpawned;
    float m_timer = 0.0f; // seconds until the next decision
    Decision m_lastDecision = Decision::Random;
    int m_launchCount = 0;
};

} // namespace Game
