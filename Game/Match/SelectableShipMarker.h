#pragma once
// The marker of a docked ship: findable under the finger, remembers the definition it shows,
// follows whether its side's pool can pay for it, and plays the rise back into its slot.

#include "Engine/Core/Component.h"
#include "Engine/Tween/Sequence.h"
#include "Game/Ships/ShipDef.h"

#include <functional>
#include <memory>

namespace Game
{

class Ship;
class PlayerEnergy;
struct ShipsConfig;
struct SimulationConfig;

class SelectableShipMarker final : public Engine::Component
{
public:
    Engine::Ref<Ship> ship;
    ShipDef shipDef;
    // Called when the shown affordability changes: true for the side's colour, false for the
    // neutral one (the colour switcher of the presentation listens).
    std::function<void(bool affordable)> onAffordabilityShown;

    // From now on the marker follows whether `playerEnergy` can pay for the ship.
    void ShowEnergyLack(PlayerEnergy* playerEnergy, std::shared_ptr<const ShipsConfig> shipsConfig);
    // Rises from below the slot with a bounce back to the slot's height.
    void AnimateComingUp(const SimulationConfig& config);

    [[nodiscard]] bool WasEnoughEnergy() const noexcept { return m_wasEnoughEnergy; }
    [[nodiscard]] float InitialHeight() const noexcept { return m_initialHeight; }
    [[nodiscard]] bool IsAnimating() const noexcept { return m_animationSequence.IsActive(); }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Engine::Ref<PlayerEnergy> m_playerEnergy;
    std::shared_ptr<const ShipsConfig> m_shipsConfig;
    Engine::Sequence m_animationSequence;
    float m_initialHeight = 0.0f; // world height when created
    bool m_wasEnoughEnergy = true;
    bool m_hasPool = false;
};

} // namespace Game
