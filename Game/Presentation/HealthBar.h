#pragma once
// A ship's health bar: hidden while the ship is docked or nearly unhurt, otherwise filled to
// the share of health left.

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class Image;
}

namespace Game
{

class Health;
class Passive;

class HealthBar final : public Engine::Component
{
public:
    static constexpr float HIDDEN_ABOVE = 0.99f; // share of full health at which the bar hides

    Engine::Ref<Passive> passive; // the health's own when empty
    Engine::Ref<Health> health;
    Engine::Ref<Engine::Image> fill;

    [[nodiscard]] Engine::GameObject* Visual() const noexcept { return m_visual.Get(); }
    // The share of health the fill last showed.
    [[nodiscard]] float FillAmount() const noexcept { return m_fillAmount; }

    void OnEnable() override;
    void Update() override;

private:
    void SetShown(bool shown);

    Engine::Ref<Engine::GameObject> m_visual; // the fill's parent
    float m_fillAmount = 1.0f;
};

} // namespace Game
