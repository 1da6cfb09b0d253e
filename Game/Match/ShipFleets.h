#pragma once
// Where the match takes the two fleets from: fleets registered for a test or a balance run,
// else the ships registry (the player's own ships), else the built-in fleet texts
// "PlayerShips/N" and "EnemyShips/N" of the resources.

#include "Game/Ships/ShipDef.h"

#include <memory>
#include <vector>

namespace Game
{

class IShipFleets
{
public:
    virtual ~IShipFleets() = default;
    // Ships 0 .. deck size - 1, in order.
    [[nodiscard]] virtual std::vector<ShipDef> GetPlayerShips() = 0;
    [[nodiscard]] virtual std::vector<ShipDef> GetEnemyShips() = 0;
    // GetEnemyShips into `out`, reusing its room where the fleet is held as definitions (a
    // bot deciding every few seconds of a match).
    virtual void CopyEnemyShips(std::vector<ShipDef>& out) { out = GetEnemyShips(); }
};

// The built-in fleets, read once from the resources. Numbers without a text are skipped, so
// a fleet can be shorter than the deck.
class ResourceShipFleets final : public IShipFleets
{
public:
    explicit ResourceShipFleets(int deckSize);
    [[nodiscard]] std::vector<ShipDef> GetPlayerShips() override { return m_player; }
    [[nodiscard]] std::vector<ShipDef> GetEnemyShips() override { return m_enemy; }
    void CopyEnemyShips(std::vector<ShipDef>& out) override { out = m_enemy; }

    // Reads "prefix/0", "prefix/1", ... up to `deckSize` - 1.
    [[nodiscard]] static std::vector<ShipDef> LoadFleet(const char* prefix, int deckSize);

private:
    std::vector<ShipDef> m_player;
    std::vector<ShipDef> m_enemy;
};

class ShipsRegistry;

// The registry's fleets. Handing the player's ships out is what makes them the player's own
// records, written when the application leaves the foreground.
class RegistryShipFleets final : public IShipFleets
{
public:
    explicit RegistryShipFleets(std::shared_ptr<ShipsRegistry> registry) : m_registry(std::move(registry)) {}
    [[nodiscard]] std::vector<ShipDef> GetPlayerShips() override;
    [[nodiscard]] std::vector<ShipDef> GetEnemyShips() override;

private:
    std::shared_ptr<ShipsRegistry> m_registry;
};

// A fixed pair of fleets (tests, balance runs).
class FixedShipFleets final : public IShipFleets
{
public:
    FixedShipFleets(std::vector<ShipDef> player, std::vector<ShipDef> enemy)
        : m_player(std::move(player)), m_enemy(std::move(enemy))
    {
    }
    [[nodiscard]] std::vector<ShipDef> GetPlayerShips() override { return m_player; }
    [[nodiscard]] std::vector<ShipDef> GetEnemyShips() override { return m_enemy; }
    void CopyEnemyShips(std::vector<ShipDef>& out) override { out = m_enemy; }

private:
    std::vector<ShipDef> m_player;
    std::vector<ShipDef> m_enemy;
};

// The fleets registered in Services; else the registry's, else the built-in resource fleets
// (either registered on first use).
[[nodiscard]] IShipFleets& CurrentShipFleets(int deckSize);

} // namespace Game
