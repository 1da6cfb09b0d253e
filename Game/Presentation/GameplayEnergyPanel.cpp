/*
 * Fills the bars container once, at start: it clears what is there, then puts the energy sign in
 * slot 0 and one cell per unit of energy in slots 1 up to the cap. Each cell is bound to the pool
 * with its slot number as the amount it needs.
 */
#include "Game/Presentation/GameplayEnergyPanel.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Presentation/GameplayEnergyPanelSingleBar.h"

#include <vector>

namespace Game
{

void GameplayEnergyPanel::Start()
{
    Engine::RectTransform* container = barsContainer.Get();
    if (!container)
    {
        Engine::Log::Error("GameplayEnergyPanel: no bars container");
        return;
    }
    Engine::Transform& parent = container->GetTransform();
    // A copy: destruction is deferred, but the list must not be walked while it changes.
    const Engine::Transform::ChildList old = parent.Children();
    for (Engine::Transform* child : old)
    {
        // Detaching takes the old child out of the container at once; destruction alone would
        // leave it there beside the new cells for a while.
        child->SetParent(nullptr);
        Engine::Destroy(child->GetGameObject());
    }
    // The panel's own config wins over the pool's; with neither, the cap is the default of
    // SimulationGeneralConfig.
    const SimulationConfig* settings =
        config ? config.get() : (playerEnergy ? playerEnergy->Config() : nullptr);
    const int count =
        settings ? settings->general.maxEnergyAmount : SimulationGeneralConfig{}.maxEnergyAmount;
    if (energySignTemplate)
        Place(Engine::Instantiate(energySignTemplate, &parent), 0);
    if (!singleBarTemplate)
        return;
    for (int i = 1; i <= count; ++i)
    {
        Engine::GameObject& cell = Engine::Instantiate(singleBarTemplate, &parent);
        Place(cell, i);
        if (auto* bar = cell.GetComponent<GameplayEnergyPanelSingleBar>())
            bar->Init(playerEnergy.Get(), static_cast<float>(i));
    }
}

void GameplayEnergyPanel::Place(Engine::GameObject& cell, int index) const
{
    if (cellSpacing <= 0.0f)
        return;
    if (auto* rect = cell.GetComponent<Engine::RectTransform>())
    {
        rect->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
        rect->SetPivot({0.0f, 0.5f});
        // With a spacing of 30, the cell at index 3 has its left edge 90 units from the
        // container's left edge, centred vertically.
        rect->SetAnchoredPosition({cellSpacing * static_cast<float>(index), 0.0f});
    }
}

} // namespace Game
