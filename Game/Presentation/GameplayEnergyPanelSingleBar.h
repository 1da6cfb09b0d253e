#pragma once
// One cell of the energy panel: its animator's "HasEnoughEnergy" follows whether the pool
// holds at least the cell's amount.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class Animator;
}

namespace Game
{

class PlayerEnergy;

class GameplayEnergyPanelSingleBar final : public Engine::Component
{
public:
    static constexpr const char* HAS_ENOUGH_ENERGY = "HasEnoughEnergy";

    Engine::Ref<Engine::Animator> animator; // the bar's state machine
    float requiredEnergyAmount = 0.0f;
    Engine::Ref<PlayerEnergy> playerEnergy;

    void Init(PlayerEnergy* energy, float requiredAmount) noexcept;

    // More than the amount, or equal within the float tolerance.
    [[nodiscard]] static bool HasEnough(float currentEnergy, float requiredAmount) noexcept;

    // After the pool has refilled for the frame.
    void LateUpdate() override;
};

} // namespace Game
