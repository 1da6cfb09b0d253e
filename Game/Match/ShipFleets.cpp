/*
 * Supplies the two fleets of a match as lists of definitions and settles their source on first
 * use. CurrentShipFleets returns what Services holds, or else builds a source, registers it and
 * returns that one, so later calls find it again. The resource source parses its texts once, in
 * its constructor, while the registry source asks the registry on each call.
 */
#include "Game/Match/ShipFleets.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/Services.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Game
{

ResourceShipFleets::ResourceShipFleets(int deckSize)
    : m_player(LoadFleet("PlayerShips", deckSize)), m_enemy(LoadFleet("EnemyShips", deckSize))
{
}

std::vector<ShipDef> ResourceShipFleets::LoadFleet(const char* prefix, int deckSize)
{
    std::vector<ShipDef> fleet;
    for (int i = 0; i < deckSize; ++i)
    {
        const std::string path = std::string(prefix) + "/" + std::to_string(i);
        // The list closes up over gaps: with texts 0 and 2 only, the fleet has two ships and text
        // 2 sits at index 1.
        if (!Engine::Resources::Exists(path))
            continue;
        if (std::optional<nlohmann::json> json = Engine::Resources::LoadJson(path))
        {
            try
            {
                fleet.push_back(json->get<ShipDef>());
            }
            catch (const std::exception& e)
            {
                Engine::Log::Error("ShipFleets: \"" + path + "\" is not a ship definition: " + e.what());
            }
        }
    }
    return fleet;
}

namespace
{
std::vector<ShipDef> Values(const std::vector<std::shared_ptr<ShipDef>>& ships)
{
    std::vector<ShipDef> values;
    values.reserve(ships.size());
    // The definitions are copied, so a caller changing its list does not replace the registry's
    // records.
    for (const auto& ship : ships)
        values.push_back(*ship);
    return values;
}
} // namespace

std::vector<ShipDef> RegistryShipFleets::GetPlayerShips()
{
    return Values(m_registry->GetPlayerShips());
}

std::vector<ShipDef> RegistryShipFleets::GetEnemyShips()
{
    return Values(m_registry->GetEnemyShips());
}

// The deck size counts only when the resource source is built here; a later call with another size
// gets the fleets already registered.
IShipFleets& CurrentShipFleets(int deckSize)
{
    if (IShipFleets* fleets = Services::Get<IShipFleets>())
        return *fleets;
    if (std::shared_ptr<ShipsRegistry> registry = Services::GetShared<ShipsRegistry>())
        Services::Set<IShipFleets>(std::make_shared<RegistryShipFleets>(std::move(registry)));
    else
        Services::Set<IShipFleets>(std::make_shared<ResourceShipFleets>(deckSize));
    return *Services::Get<IShipFleets>();
}

} // namespace Game
