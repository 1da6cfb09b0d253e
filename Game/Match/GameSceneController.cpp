#include "Game/Match/GameSceneController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/RockingBoat.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Ships/ShipsConfig.h"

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
    const int deckSize = localPlayerDock->shipsConfig ? localPlayerDock->shipsConfig->shipsDeckSize : 4;
    IShipFleets& fleets = CurrentShipFleets(deckSize);
    localPlayerDock->Init(fleets.GetPlayerShips(), PlayerId::LocalPlayer);
    enemyDock->Init(fleets.GetEnemyShips(), PlayerId::Bot);
    StartRocking(*localPlayerDock, simulationConfig, false);
    StartRocking(*enemyDock, simulationConfig, true);
}

void GameSceneController::OnRestartPressed()
{
    if (!Engine::SceneManager::IsRegistered(LOBBY_SCENE))
    {
        Engine::Log::Error("GameSceneController: no lobby scene is registered; restart ignored");
        return;
    }
    // The load runs over the next frames; nobody waits for it here.
    [[maybe_unused]] auto load = Engine::SceneManager::Instance().LoadSceneAsync(LOBBY_SCENE);
}

} // namespace Game
