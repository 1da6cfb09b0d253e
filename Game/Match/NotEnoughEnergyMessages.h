#pragma once
// Shows a floating message for each OnNotEnoughEnergy event.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"
#include "Engine/Scenes/Templates.h"
#include "GameModules/Frame/EventBus.h"

namespace Game
{

class NotEnoughEnergyMessages final : public Engine::Component
{
public:
    Engine::Template messageTemplate; // rises, fades and removes itself
    Engine::Ref<Engine::Transform> messagePositionMarker;

    void Start() override;
    void OnDestroy() override;

private:
    SubscriptionPtr m_onNotEnoughEnergy;
};

} // namespace Game
