#pragma once
// The result panel: hidden during the match, then shows victory or defeat.

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "GameModules/Frame/EventBus.h"

namespace Game
{

struct OnGameFinished;

class ResultScreenPanel final : public Engine::Component
{
public:
    Engine::Ref<Engine::GameObject> visuals; // the whole panel
    Engine::Ref<Engine::GameObject> victoryVisuals;
    Engine::Ref<Engine::GameObject> defeatVisuals;

    [[nodiscard]] int ShownCount() const noexcept { return m_shownCount; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(const OnGameFinished& record);

    SubscriptionPtr m_gameFinishedSubscription;
    int m_shownCount = 0; // results shown; one per match
};

} // namespace Game
