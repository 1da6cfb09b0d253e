#pragma once
// The fleets by ship number: the fixed enemy fleet, and the player's fleet, which starts as
// the built-in default and becomes the player's own files once handed out. Records are live
// and shared: a caller that changes a returned ship changes the registry's ship.

#include "Game/Ships/ShipDef.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Storage/ITypedStorage.h"

#include <memory>
#include <vector>

namespace Game
{

class ShipsRegistry
{
public:
    static constexpr const char* ENEMY_SHIPS_PREFIX = "EnemyShips";
    static constexpr const char* PLAYER_SHIPS_PREFIX = "PlayerShips";
    static constexpr const char* CUSTOM_SHIPS_FOLDER = "ships";

    explicit ShipsRegistry(std::shared_ptr<const ShipsConfig> config);

    [[nodiscard]] std::shared_ptr<ShipDef> GetEnemyShip(int id);
    [[nodiscard]] std::vector<std::shared_ptr<ShipDef>> GetEnemyShips();
    // The player's edited ship when there is one, else the default ship, which from then on
    // is the player's own record.
    [[nodiscard]] std::shared_ptr<ShipDef> GetPlayerShip(int id);
    [[nodiscard]] std::vector<std::shared_ptr<ShipDef>> GetPlayerShips();
    // Writes every player ship handed out so far to its file.
    bool CommitShipChanges();
    // Resets out-of-range hull and attachment ids to 0, in place; slot ids are left alone.
    ShipDef& RepairShipDef(ShipDef& ship) const;

    [[nodiscard]] const ShipsConfig& Config() const noexcept { return *m_config; }
    [[nodiscard]] std::shared_ptr<const ShipsConfig> SharedConfig() const noexcept { return m_config; }

private:
    std::unique_ptr<ITypedStorage<ShipDef>> m_enemyShips;
    std::unique_ptr<ITypedStorage<ShipDef>> m_playerDefaultShips;
    std::unique_ptr<ITypedStorage<ShipDef>> m_playerCustomShips;
    std::shared_ptr<const ShipsConfig> m_config;
};

} // namespace Game
