/*
 * Fills the dock with copies of the registry's ships, then leads the player into the ship editor
 * through a tap or into a match through OnReady. Both exits check and set m_leaving, so a switch
 * under way blocks the other one. The dock is filled on awake, while the tap subscription follows
 * enable and disable through m_selectedToken.
 */
#include "Game/Ships/LobbySceneController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/RockingBoat.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipSelector.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/Transition.h"

#include <algorithm>
#include <vector>

namespace Game
{

void LobbySceneController::SetUp()
{
    ShipsRegistry* registry = Services::Get<ShipsRegistry>();
    if (!m_localPlayerDock || !registry)
    {
        Engine::Log::Error("LobbySceneController: no dock or no ships registry; the lobby shows no ships");
        return;
    }
    std::vector<ShipDef> ships;
    // Copies go to the dock in registry order. OnShipSelected relies on that order to get from a
    // dock index back to the registry's record.
    for (const std::shared_ptr<ShipDef>& ship : registry->GetPlayerShips())
        ships.push_back(*ship);
    m_localPlayerDock->Init(ships, PlayerId::LocalPlayer);
    std::vector<Ship*> docked;
    m_localPlayerDock->GetGameObject().GetComponentsInChildren(docked);
    for (Ship* ship : docked)
    {
        // A rocking component the ship already has is reused, so no second one is added beside it.
        RockingBoat* rocking = ship->GetComponent<RockingBoat>();
        if (!rocking)
            rocking = &ship->GetGameObject().AddComponent<RockingBoat>();
        if (m_simulationConfig)
            rocking->Init(m_simulationConfig);
        ship->HideEnergyCost();
    }
}

void LobbySceneController::Subscribe()
{
    // A token other than 0 means the callback is already registered; a repeated call must not add
    // a second one.
    if (!m_shipSelector || m_selectedToken != 0)
        return;
    m_selectedToken =
        m_shipSelector->AddOnShipSelected([this](SelectableShipMarker& marker) { OnShipSelected(marker); });
}

void LobbySceneController::Unsubscribe()
{
    if (m_shipSelector && m_selectedToken != 0)
        m_shipSelector->RemoveOnShipSelected(m_selectedToken);
    // Cleared even when the selector is gone, so that a later Subscribe can register again.
    m_selectedToken = 0;
}

void LobbySceneController::OnShipSelected(SelectableShipMarker& shipMarker)
{
    const std::shared_ptr<ShipsRegistry> registry = Services::GetShared<ShipsRegistry>();
    if (!registry || !m_localPlayerDock || m_leaving)
        return;
    // The marker holds a copy for the dock; the editor must change the registry's own record,
    // which is the ship with the same number (its slot in the dock).
    const auto& docked = m_localPlayerDock->Ships();
    const auto it = std::find_if(docked.begin(), docked.end(),
                                 [&](const Engine::Ref<Ship>& ship)
                                 { return ship && ship.Get() == shipMarker.ship.Get(); });
    // A marker whose ship is not in this dock opens nothing.
    if (it == docked.end())
        return;
    auto settings = std::make_shared<ShipEditorSceneSettings>();
    // The dock index serves as the ship number: a tap on the third docked ship gives index 2 and
    // so GetPlayerShip(2).
    settings->shipDef = registry->GetPlayerShip(static_cast<int>(it - docked.begin()));
    // The callback holds its own share of the registry, so the registry is still alive when the
    // editor exits, whatever has become of this controller.
    settings->onExitCallback = [registry] { registry->CommitShipChanges(); };
    // Takes the answer of the switch, so a switch that reports false leaves the lobby open to
    // further taps.
    m_leaving = Scenes::SwitchTo<ShipEditorSceneController, ShipEditorSceneSettings>(std::move(settings));
}

void LobbySceneController::OnReady()
{
    if (m_leaving)
        return;
    m_leaving = true;
    std::optional<std::string> scene =
        m_simulationConfig ? m_simulationConfig->general.SelectRandomGameSceneName() : std::nullopt;
    // A tuning that names a scene this build lacks still gets a match, in the declared scene.
    if (scene && !Engine::SceneManager::IsRegistered(*scene))
    {
        Engine::Log::Error("LobbySceneController: the match scene \"" + *scene +
                           "\" does not exist; using \"" + GameSceneController::SCENE_NAME + "\"");
        scene.reset();
    }
    // The scene name is empty when there is no tuning, when the tuning picked no scene, or after
    // the reset above.
    Transition::SwitchTo<GameSceneController, GameSceneSettings>(std::make_shared<GameSceneSettings>(),
                                                                 scene.value_or(std::string()));
}

} // namespace Game
