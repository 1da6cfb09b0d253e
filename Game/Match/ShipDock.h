#pragma once
// A side's dock: a row of slots, each showing one of the side's ships. The local player's
// docked ships can be picked up and launched; at the end of the match the loser's explode.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"
#include "Game/Ships/ShipDef.h"
#include "GameModules/Frame/EventBus.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Game
{

class Ship;
class PlayerEnergy;
struct ShipsConfig;
struct OnGameFinished;

class ShipDock final : public Engine::Component
{
public:
    std::vector<Engine::Ref<Engine::Transform>> dockSlots; // in order
    std::shared_ptr<const ShipsConfig> shipsConfig;
    Engine::Ref<PlayerEnergy> playerEnergy; // handed to the docked ships' markers

    // Fills the slots with the first definitions; extra slots stay empty, extra definitions
    // are not shown.
    void Init(std::span<const ShipDef> shipDefs, int32_t playerId);

    [[nodiscard]] int32_t OwnerId() const noexcept { return m_playerId; }
    [[nodiscard]] bool BelongsToLocalPlayer() const noexcept;
    [[nodiscard]] const std::vector<Engine::Ref<Ship>>& Ships() const noexcept { return m_ships; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameFinished(const Game::OnGameFinished& record);

    std::vector<Engine::Ref<Ship>> m_ships; // built by the last Init, in slot order
    SubscriptionPtr m_gameFinishedSubscription;
    int32_t m_playerId = 0;
};

} // namespace Game
