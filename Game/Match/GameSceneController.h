#pragma once
// The controller of a battle scene: fills both docks from the fleets when it comes up and
// takes the player back to the lobby on restart.

#include "Engine/Core/Component.h"

#include <memory>

namespace Game
{

class ShipDock;
struct SimulationConfig;

class GameSceneController final : public Engine::Component
{
public:
    static constexpr const char* LOBBY_SCENE = "LobbyScene";

    std::shared_ptr<const SimulationConfig> simulationConfig; // for the docked ships' rocking
    Engine::Ref<ShipDock> localPlayerDock;
    Engine::Ref<ShipDock> enemyDock;

    // Match set-up: both docks filled, docked ships rocking, the bot's cost labels hidden.
    void OnAwake();
    // Back to the lobby (the match scene is unloaded by the switch).
    void OnRestartPressed();

    void Awake() override { OnAwake(); }
};

} // namespace Game
