/*
 * Shows a ship's energy cost against its hull's budget and plays a clip when an attachment is
 * refused. Init redraws the read-out each time it is called, while refusals arrive over the event
 * bus, through a subscription taken in OnEnable and dropped in OnDisable.
 */
#include "Game/Ships/ShipEditorEnergyIndicator.h"

#include "Engine/UI/Text.h"
#include "Game/Ships/ShipDef.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

#include <fmt/format.h>

namespace Game
{

void ShipEditorEnergyIndicator::Init(const ShipDef& shipDef, const ShipsConfig& config)
{
    const int32_t cost = shipDef.GetEnergyCost(config);
    // A hull id outside the catalogue gives a budget of 0, so any positive cost counts as over. A
    // cost equal to the budget does not.
    const bool knownHull = shipDef.hullId >= 0 && static_cast<size_t>(shipDef.hullId) < config.hulls.size();
    const int32_t budget = knownHull ? config.hulls[static_cast<size_t>(shipDef.hullId)].maxEnergy : 0;
    if (m_energyText)
        m_energyText->SetText(fmt::format("<sprite=0>{0}/{1}", cost, budget));
    if (onBudgetShown)
        onBudgetShown(cost > budget);
}

void ShipEditorEnergyIndicator::OnEnable()
{
    if (IEventBus* bus = Services::Get<IEventBus>())
        m_onNotEnoughEnergy = bus->Subscribe<Game::OnNotEnoughEnergy>([this](const Game::OnNotEnoughEnergy&)
                                                                      { OnNotEnoughEnergy(); });
}

void ShipEditorEnergyIndicator::OnDisable()
{
    // The handler captures this, so it must not outlive the enabled state. The pointer is empty
    // when OnEnable found no bus.
    if (m_onNotEnoughEnergy)
        m_onNotEnoughEnergy->Unsubscribe();
    m_onNotEnoughEnergy.reset();
}

void ShipEditorEnergyIndicator::OnNotEnoughEnergy()
{
    ++m_refusals;
    if (!m_animation || !m_notEnoughEnergyClip)
        return;
    m_animation->Stop();
    m_animation->AddClip(m_notEnoughEnergyClip);
    m_animation->Play(m_notEnoughEnergyClip->Name());
}

} // namespace Game
