#pragma once
// The local player's energy bar: an energy sign and one cell per unit of the energy cap,
// built before the first frame.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Scenes/Templates.h"

#include <memory>

namespace Engine
{
class RectTransform;
}

namespace Game
{

class PlayerEnergy;
struct SimulationConfig;

class GameplayEnergyPanel final : public Engine::Component
{
public:
    Engine::Ref<Engine::RectTransform> barsContainer;
    Engine::Template singleBarTemplate; // has a GameplayEnergyPanelSingleBar
    Engine::Template energySignTemplate;
    std::shared_ptr<const SimulationConfig> config; // empty: the pool's own config
    Engine::Ref<PlayerEnergy> playerEnergy;
    float cellSpacing =
        0.0f; // canvas units between the left edges of cells; 0 leaves them where the templates put them

    void Start() override;

private:
    void Place(Engine::GameObject& cell, int index) const;
};

} // namespace Game
