/*
 * Subscribes to the event bus in Start and, for each event, puts a copy of the message template
 * under this object until OnDestroy ends the subscription.
 */
#include "Game/Match/NotEnoughEnergyMessages.h"

#include "Engine/Core/GameObject.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

void NotEnoughEnergyMessages::Start()
{
    IEventBus* bus = Services::Get<IEventBus>();
    if (!bus)
        return;
    // The handler captures a raw this, so the subscription must not outlive the component.
    m_onNotEnoughEnergy = bus->Subscribe<OnNotEnoughEnergy>(
        [this](const OnNotEnoughEnergy&)
        {
            if (!messageTemplate)
                return;
            const Engine::Vector3 at =
                messagePositionMarker ? messagePositionMarker->Position() : GetTransform().Position();
            Engine::Instantiate(messageTemplate, at, Engine::IdentityRotation, &GetTransform());
        });
}

void NotEnoughEnergyMessages::OnDestroy()
{
    if (m_onNotEnoughEnergy)
        m_onNotEnoughEnergy->Unsubscribe();
    m_onNotEnoughEnergy.reset();
}

} // namespace Game
