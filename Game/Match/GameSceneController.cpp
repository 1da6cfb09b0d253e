/*
 * Sets up a battle when its scene wakes: both docks are filled from one fleets object, then the
 * ships standing in them are set rocking. The order matters, because the rocking pass searches the
 * docks' children and would miss ships that Init had not yet put there. Restarting leaves the
 * scene through a transition to the lobby.
 */
#include "Game/Match/GameSceneController.h"

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/RockingBoat.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Scenes/Transition.h"

#include <vector>

namespace Game
{

namespace
{
void StartRocking(ShipDock& dock, const std::shared_ptr<const SimulationConfig>& config, bool hideCost)
{
    std::vector<Ship*> ships;
    dock.GetGameObject().GetComponentsInChildren(ships);
    for (Ship* ship : ships)
    {
        // A ship that already carries a RockingBoat keeps it, so a second one is not added; either
        // way it gets the shared config.
        RockingBoat* rocking = ship->GetComponent<RockingBoat>();
        if (!rocking)
            rocking = &ship->GetGameObject().AddComponent<RockingBoat>();
        rocking->Init(config);
        if (hideCost)
            ship->HideEnergyCost();
    }
}
} // namespace

void GameSceneController::OnAwake()
{
    if (!localPlayerDock || !enemyDock)
    {
        Engine::Log::Error("GameSceneController: the scene lacks a dock; no ships are shown");
        return;
    }
    // The local dock's config sets the deck size for both sides; without one the size falls back
    // to 4.
    const int deckSize = localPlayerDock->shipsConfig ? localPlayerDock->shipsConfig->shipsDeckSize : 4;
    IShipFleets& fleets = CurrentShipFleets(deckSize);
    localPlayerDock->Init(fleets.GetPlayerShips(), PlayerId::LocalPlayer);
    enemyDock->Init(fleets.GetEnemyShips(), PlayerId::Bot);
    StartRocking(*localPlayerDock, simulationConfig, false);
    StartRocking(*enemyDock, simulationConfig, true);
    // The match loaded with both docks full: the block pool takes the room the match will grow
    // into now, instead of a chunk at a time during play.
    Engine::BlockPool::ReserveForGrowth();
}

void GameSceneController::OnRestartPressed()
{
    Transition::SwitchTo<LobbySceneController, LobbySceneSettings>(std::make_shared<LobbySceneSettings>());
}

} // namespace Game
