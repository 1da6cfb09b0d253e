#pragma once
// The ship editor's energy read-out, "<sprite=0>cost/budget"; plays its refusal clip whenever
// an attachment is refused for lack of energy (OnNotEnoughEnergy on the game event bus).

#include "Engine/Animation/Animation.h"
#include "Engine/Animation/AnimationClip.h"
#include "Engine/Core/Component.h"
#include "GameModules/Frame/EventBus.h"

#include <functional>
#include <memory>

namespace Engine
{
class Text;
}

namespace Game
{

struct ShipDef;
struct ShipsConfig;

class ShipEditorEnergyIndicator final : public Engine::Component
{
public:
    Engine::Ref<Engine::Animation> m_animation;
    std::shared_ptr<const Engine::AnimationClip> m_notEnoughEnergyClip;
    Engine::Ref<Engine::Text> m_energyText;
    // Told whether the shown cost is over the budget (the look colours the read-out).
    std::function<void(bool overBudget)> onBudgetShown;

    // "<sprite=0>{cost}/{budget}" of `shipDef` on its hull.
    void Init(const ShipDef& shipDef, const ShipsConfig& config);

    [[nodiscard]] int RefusalsShown() const noexcept { return m_refusals; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnNotEnoughEnergy();

    SubscriptionPtr m_onNotEnoughEnergy;
    int m_refusals = 0; // refusal animations started
};

} // namespace Game
