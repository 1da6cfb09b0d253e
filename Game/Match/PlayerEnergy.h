#pragma once
// One side's energy pool: refills with game time up to the cap and pays for launches.

#include "Engine/Core/Component.h"

#include <memory>

namespace Game
{

struct SimulationConfig;

class PlayerEnergy final : public Engine::Component
{
public:
    // Set before the object wakes (by the scene or template builder).
    void SetConfig(std::shared_ptr<const SimulationConfig> config) { m_config = std::move(config); }
    [[nodiscard]] const SimulationConfig* Config() const noexcept { return m_config.get(); }

    [[nodiscard]] float CurrentEnergy() const noexcept { return m_currentEnergy; }
    void SetCurrentEnergy(float energy) noexcept { m_currentEnergy = energy; }
    [[nodiscard]] float MaxEnergy() const noexcept { return m_maxEnergy; }
    void SetMaxEnergy(float energy) noexcept { m_maxEnergy = energy; }
    // Fraction of the pool that is full, 0 for an empty cap.
    [[nodiscard]] float Fraction() const noexcept
    {
        return m_maxEnergy > 0.0f ? m_currentEnergy / m_maxEnergy : 0.0f;
    }

    // Pays `amount` when there is at least that much (spending everything is allowed).
    [[nodiscard]] bool SpendEnergy(float amount) noexcept;
    [[nodiscard]] bool CanPay(float amount) const noexcept { return amount <= m_currentEnergy; }

    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<const SimulationConfig> m_config;
    float m_currentEnergy = 3.0f; // energy available now (fractional)
    float m_maxEnergy = 10.0f;    // copy of the cap, for display
};

} // namespace Game
