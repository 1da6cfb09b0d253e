/*
 * Takes its starting amount and cap from the configuration in Awake, refills in Update and lets
 * SpendEnergy draw from the same pool.
 */
#include "Game/Match/PlayerEnergy.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Game/Match/SimulationConfig.h"
#include "GameModules/Frame/TrackedObject.h"

#include <algorithm>

namespace Game
{

void PlayerEnergy::Awake()
{
    if (!m_config)
    {
        Engine::Log::Error("PlayerEnergy: no simulation configuration; using the defaults");
        // Update reads the configuration without a null check, so a default one must stand in
        // here.
        m_config = std::make_shared<const SimulationConfig>();
    }
    m_maxEnergy = static_cast<float>(m_config->general.maxEnergyAmount);
    m_currentEnergy = static_cast<float>(m_config->general.initialEnergyAmount);
    Track(*this);
}

void PlayerEnergy::Update()
{
    // Keeps refilling after the end of the match, as the energy panel expects.
    const auto& general = m_config->general;
    // The cap is read from the configuration, so SetMaxEnergy doesn't move it. With a cap of 10,
    // 9.9 plus 0.2 gives 10.
    m_currentEnergy = std::min(static_cast<float>(general.maxEnergyAmount),
                               m_currentEnergy + Engine::Time::DeltaTime() * general.energyRestoredPerSecond);
}

bool PlayerEnergy::SpendEnergy(float amount) noexcept
{
    // A refused payment leaves the pool untouched; paying 3 out of 3 succeeds and leaves 0.
    if (amount > m_currentEnergy)
        return false;
    m_currentEnergy -= amount;
    return true;
}

} // namespace Game
