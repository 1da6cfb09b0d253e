#pragma once
// Numbers that pop up over a ship as it loses health: at most one per interval, each the
// damage taken since the last one shown.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"
#include "Engine/Scenes/Templates.h"

namespace Game
{

class Health;
class InterfaceLinking;
class Passive;

class FloatingDamageNumbers final : public Engine::Component
{
public:
    Engine::Template numberTemplate; // holds a text widget; removes itself
    Engine::Ref<Health> health;
    Engine::Ref<Passive> passive;
    float minValueToShow = 1.0f;               // smaller losses wait until they add up
    float minTimeBetweenNumbers = 0.5f;        // seconds
    Engine::Ref<Engine::Transform> spawnPoint; // empty: one unit above the object

    [[nodiscard]] float LastShownHealth() const noexcept { return m_lastShownHealth; }

    void Awake() override;
    void Update() override;

private:
    void ShowNumber(float damage);

    float m_timer = 0.0f;           // seconds until the next number may show
    float m_lastShownHealth = 0.0f; // the reference the next damage is measured from
    Engine::Ref<InterfaceLinking> m_interface;
};

} // namespace Game
