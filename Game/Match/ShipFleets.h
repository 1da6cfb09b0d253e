#pragma once
// Where the match takes the two fleets from: the ships registry when it is registered,
// otherwise the built-in fleet texts "PlayerShips/N" and "EnemyShips/N" of the resources.

#include "Game/Ships/ShipDef.h"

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
};

// The built-in fleets, read once from the resources. Numbers without a text are skipped, so
// a fleet can be shorter than the deck.
class ResourceShipFleets final : public IShipFleets
{
public:
    explicit ResourceShipFleets(int deckSize);
    [[nodiscard]] std::vector<ShipDef> GetPlayerShips() override { return m_player; }
    [[nodiscard]] std::vector<ShipDef> GetEnemyShips() override { return m_enemy; }

    // Reads "prefix/0", "prefix/1", ... up to `deckSize` - 1.
    [[nodiscard]] static std::vector<ShipDef> LoadFleet(const char* prefix, int deckSize);

private:
    std::vector<ShipDef> m_player;
    std::vector<ShipDef> m_enemy;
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

private:
    std::vector<ShipDef> m_player;
    std::vector<ShipDef> m_enemy;
};

// The fleets registered in Services, or the built-in resource fleets (registered on first use).
[[nodiscard]] IShipFleets& CurrentShipFleets(int deckSize);

} // namespace Game
