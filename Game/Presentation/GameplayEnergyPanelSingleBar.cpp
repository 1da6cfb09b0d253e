#include "Game/Presentation/GameplayEnergyPanelSingleBar.h"

#include "Engine/Animation/Animator.h"
#include "Game/Match/PlayerEnergy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game
{
namespace
{
// Equal within a millionth of the larger magnitude: a pool refilled to 3 by sums of frame
// times lands just short of 3 and must still count as 3.
bool Approximately(float a, float b) noexcept
{
    const float tolerance =
        std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::abs(b - a) < tolerance;
}
} // namespace

void GameplayEnergyPanelSingleBar::Init(PlayerEnergy* energy, float requiredAmount) noexcept
{
    playerEnergy = energy;
    requiredEnergyAmount = requiredAmount;
}

bool GameplayEnergyPanelSingleBar::HasEnough(float currentEnergy, float requiredAmount) noexcept
{
    return currentEnergy > requiredAmount || Approximately(currentEnergy, requiredAmount);
}

void GameplayEnergyPanelSingleBar::LateUpdate()
{
    const PlayerEnergy* energy = playerEnergy.Get();
    if (!energy)
        return;
    if (Engine::Animator* a = animator.Get())
        a->SetBool(HAS_ENOUGH_ENERGY, HasEnough(energy->CurrentEnergy(), requiredEnergyAmount));
}

} // namespace Game
