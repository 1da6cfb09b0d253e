#pragma once
// The home screen: the player's dock of ships rocking on the water, a play button that
// starts a match in one of the match scenes behind a transition, and a tap on a docked ship
// that opens the ship editor for that ship.
//
// Other screens name this controller (the start-up scene switches here), some from libraries
// below the one that builds the lobby. So the class has no out-of-line virtual function: its
// type identity is then emitted wherever the header is used, and naming the lobby needs this
// header only, never this library. Keep the virtual overrides inline.

#include "Engine/Core/Object.h"
#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <memory>

namespace Game
{

class SelectableShipMarker;
class ShipDock;
class ShipSelector;
struct SimulationConfig;

struct LobbySceneSettings : SceneSettings
{
};

class LobbySceneController final : public SceneController<LobbySceneController, LobbySceneSettings>
{
public:
    static constexpr const char* SCENE_NAME = "LobbyScene";
    static constexpr bool SCENE_START_UP = true;

    std::shared_ptr<const SimulationConfig> m_simulationConfig; // the docked ships' rocking, the match scenes
    Engine::Ref<ShipSelector> m_shipSelector;
    Engine::Ref<ShipDock> m_localPlayerDock;

    // Bound to the play button: a match scene drawn from the tuning, behind a transition.
    void OnReady();
    // Opens the editor on the tapped ship's live record; leaving the editor saves the fleet.
    void OnShipSelected(SelectableShipMarker& shipMarker);

    void OnEnable() override { Subscribe(); }
    void OnDisable() override { Unsubscribe(); }

protected:
    void OnAwake() override { SetUp(); }

private:
    void SetUp();
    void Subscribe();
    void Unsubscribe();

    int m_selectedToken = 0; // the selector's callback while enabled, else 0
    bool m_leaving = false;  // a second tap while the first one's switch runs is ignored
};

} // namespace Game
