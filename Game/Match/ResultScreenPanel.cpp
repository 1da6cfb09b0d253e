/*
 * Listens for the end of the match while enabled and then switches on the panel with either its
 * victory or its defeat part.
 */
#include "Game/Match/ResultScreenPanel.h"

#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

void ResultScreenPanel::Awake()
{
    if (visuals)
        visuals->SetActive(false);
}

void ResultScreenPanel::OnEnable()
{
    if (IEventBus* bus = Services::Get<IEventBus>())
        m_gameFinishedSubscription =
            bus->Subscribe<OnGameFinished>([this](const OnGameFinished& record) { Show(record); });
}

// Pairs with OnEnable, so enabling the panel again doesn't leave two handlers that would each
// count the same result.
void ResultScreenPanel::OnDisable()
{
    if (m_gameFinishedSubscription)
        m_gameFinishedSubscription->Unsubscribe();
    m_gameFinishedSubscription.reset();
}

void ResultScreenPanel::Show(const OnGameFinished& record)
{
    // Counted even when no visuals are assigned.
    ++m_shownCount;
    if (visuals)
        visuals->SetActive(true);
    if (victoryVisuals)
        victoryVisuals->SetActive(record.localPlayerWon);
    if (defeatVisuals)
        defeatVisuals->SetActive(!record.localPlayerWon);
}

} // namespace Game
