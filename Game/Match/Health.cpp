#include "Game/Match/Health.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "GameModules/Frame/TrackedObject.h"

#include <algorithm>

namespace Game
{
namespace
{
constexpr float DEATH_THRESHOLD = 0.001f; // hit points at or below this count as dead
}

void Health::Awake()
{
    m_currentValue = m_fullValue;
    Track(*this);
}

void Health::DealDamage(float damage, Ship* damageDealer)
{
    m_currentValue = std::max(0.0f, m_currentValue - damage);
    CheckDeath(damageDealer);
}

void Health::Kill(Ship* damageDealer)
{
    // A body that already died of damage (and is now sinking out of sight) did not die of Kill.
    if (!m_isDead)
        m_wasManuallyKilled = true;
    m_currentValue -= m_currentValue + 1.0f;
    m_currentValue = std::max(0.0f, m_currentValue);
    CheckDeath(damageDealer);
}

void Health::CheckDeath(Ship* damageDealer)
{
    if (m_isDead || m_currentValue > DEATH_THRESHOLD)
        return;
    m_isDead = true;
    // A handler may destroy this object: keep a handle to know whether it still exists.
    const Engine::Ref<Health> self(this);
    onDied.Invoke();
    if (self)
        onDiedEx.Invoke(damageDealer);
    if (self && m_autoDestroyWhenDead)
        Engine::Destroy(GetGameObject());
}

} // namespace Game
