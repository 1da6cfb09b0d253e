#pragma once
// The controller of a battle scene: fills both docks from the fleets when it comes up and
// takes the player back to the lobby on restart. Every match scene carries one; the lobby
// opens them by this type with the scene's name as the custom scene name.

#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <memory>

namespace Game
{

class ShipDock;
struct SimulationConfig;

struct GameSceneSettings : SceneSettings
{
};

class GameSceneController final : public SceneController<GameSceneController, GameSceneSettings>
{
public:
    static constexpr const char* SCENE_NAME = "GameplayScene";
    static constexpr bool SCENE_START_UP = true;

    std::shared_ptr<const SimulationConfig> simulationConfig; // for the docked ships' rocking
    Engine::Ref<ShipDock> localPlayerDock;
    Engine::Ref<ShipDock> enemyDock;

    // Back to the lobby behind a transition (the match scene is unloaded by the switch).
    void OnRestartPressed();

protected:
    // Match set-up: both docks filled, docked ships rocking, the bot's cost labels hidden.
    void OnAwake() override;
};

} // namespace Game
