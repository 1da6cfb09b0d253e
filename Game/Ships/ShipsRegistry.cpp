/*
 * Hands out enemy and player ships from three stores: built-in enemy ships, built-in player
 * defaults and the player's own files. Each ship is repaired against the catalogue before it is
 * returned, and it is the stored record itself, so edits made by a caller are what
 * CommitShipChanges later writes. A player ship is looked for among the custom ones first, and a
 * default is entered there on first request.
 */
#include "Game/Ships/ShipsRegistry.h"

#include "Engine/Core/Log.h"
#include "GameModules/Storage/FilePersistentStorage.h"
#include "GameModules/Storage/TextAssetPersistentStorage.h"
#include "GameModules/Storage/TypedJsonStorage.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace Game
{

ShipsRegistry::ShipsRegistry(std::shared_ptr<const ShipsConfig> config)
    : m_enemyShips(std::make_unique<TypedJsonStorage<ShipDef>>(
          std::make_shared<TextAssetPersistentStorage>(ENEMY_SHIPS_PREFIX), JsonConverterList{})),
      m_playerDefaultShips(std::make_unique<TypedJsonStorage<ShipDef>>(
          std::make_shared<TextAssetPersistentStorage>(PLAYER_SHIPS_PREFIX), JsonConverterList{})),
      m_playerCustomShips(std::make_unique<TypedJsonStorage<ShipDef>>(
          std::make_shared<FilePersistentStorage>(CUSTOM_SHIPS_FOLDER), JsonConverterList{})),
      m_config(std::move(config))
{
    // The other methods dereference m_config without a test, so a null catalogue is rejected here.
    if (!m_config)
        throw std::invalid_argument("config");
}

std::shared_ptr<ShipDef> ShipsRegistry::GetEnemyShip(int id)
{
    std::shared_ptr<ShipDef> ship = m_enemyShips->GetRef(std::to_string(id));
    RepairShipDef(*ship);
    return ship;
}

std::vector<std::shared_ptr<ShipDef>> ShipsRegistry::GetEnemyShips()
{
    std::vector<std::shared_ptr<ShipDef>> ships;
    // A negative deck size cast to size_t would become a huge reservation; clamped to 0 it gives
    // an empty fleet, as the loop does not run either.
    ships.reserve(static_cast<size_t>(std::max(0, m_config->shipsDeckSize)));
    for (int i = 0; i < m_config->shipsDeckSize; ++i)
        ships.push_back(GetEnemyShip(i));
    return ships;
}

std::shared_ptr<ShipDef> ShipsRegistry::GetPlayerShip(int id)
{
    const std::string key = std::to_string(id);
    // Once a ship is in the custom store this branch answers, so the default is consulted only for
    // numbers the player does not own yet.
    if (m_playerCustomShips->Exists(key))
    {
        std::shared_ptr<ShipDef> ship = m_playerCustomShips->GetRef(key);
        RepairShipDef(*ship);
        return ship;
    }
    // The very same record becomes the player's own; nothing is written until a commit.
    std::shared_ptr<ShipDef> ship = m_playerDefaultShips->GetRef(key);
    // Registering the shared record, not a copy, is what lets later edits through the returned
    // pointer reach the commit. The repair below acts on that same object, so its order relative
    // to this line does not matter.
    m_playerCustomShips->Override(key, ship);
    RepairShipDef(*ship);
    return ship;
}

std::vector<std::shared_ptr<ShipDef>> ShipsRegistry::GetPlayerShips()
{
    std::vector<std::shared_ptr<ShipDef>> ships;
    ships.reserve(static_cast<size_t>(std::max(0, m_config->shipsDeckSize)));
    for (int i = 0; i < m_config->shipsDeckSize; ++i)
        ships.push_back(GetPlayerShip(i));
    return ships;
}

bool ShipsRegistry::CommitShipChanges()
{
    // Covers the custom store only; enemy ships are not written.
    return m_playerCustomShips->CommitEverything();
}

ShipDef& ShipsRegistry::RepairShipDef(ShipDef& ship) const
{
    const auto hullCount = static_cast<int32_t>(m_config->hulls.size());
    const auto attachmentCount = static_cast<int32_t>(m_config->attachments.size());
    // Start-up refuses such a catalogue; anywhere else, 0 would be no better than the bad id.
    if (hullCount == 0 || attachmentCount == 0)
    {
        // With either list empty, the ship is returned unchanged, even if its other ids could have
        // been checked.
        Engine::Log::Error(fmt::format("The ship catalogue has {} hulls and {} attachments; ships can't be "
                                       "repaired against it",
                                       hullCount, attachmentCount));
        return ship;
    }
    // With 3 hulls, ids 0 to 2 are kept, while -1 and 3 become 0.
    if (ship.hullId < 0 || ship.hullId >= hullCount)
    {
        Engine::Log::Warning(
            fmt::format("Ship has an invalid hull ID: {0}. Resetting it to 0...", ship.hullId));
        ship.hullId = 0;
    }
    // A bad attachment is changed to kind 0 rather than removed, so the ship keeps its number of
    // attachments, though its energy cost may change.
    for (ShipAttachmentDef& attachment : ship.attachments)
        if (attachment.attachmentId < 0 || attachment.attachmentId >= attachmentCount)
        {
            Engine::Log::Warning(fmt::format("Ship attachment has an invalid attachment ID: {0}. "
                                             "Resetting it to 0...",
                                             attachment.attachmentId));
            attachment.attachmentId = 0;
        }
    return ship;
}

} // namespace Game
