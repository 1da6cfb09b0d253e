/*
 * Each frame compares the current health with the value last reported and, once the cooldown has
 * run out, spawns a number for the loss. Losses taken during the cooldown or below the threshold
 * leave the reference untouched, so they add up into a later number.
 */
#include "Game/Presentation/FloatingDamageNumbers.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/UI/Text.h"
#include "Game/Match/Health.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Passive.h"

#include <string>

namespace Game
{

void FloatingDamageNumbers::Awake()
{
    if (!health)
        health = GetComponent<Health>();
    if (!passive)
        passive = GetComponent<Passive>();
    if (health)
        m_lastShownHealth = health->FullValue();
}

void FloatingDamageNumbers::Update()
{
    const Health* h = health.Get();
    if (!h || !numberTemplate || IsSetPassive(passive.Get()) || h->WasManuallyKilled())
        return;
    m_timer -= Engine::Time::DeltaTime();
    if (m_timer > 0.0f)
        return;
    const float current = h->Value();
    if (current > m_lastShownHealth)
    {
        m_lastShownHealth = current; // a heal moves the reference without a number
        return;
    }
    const float damage = m_lastShownHealth - current;
    // With the default threshold of 1, a loss of 0.6 returns here with timer and reference
    // unchanged; another 0.6 makes 1.2 and shows "1". The reference then moves by the full 1.2, so
    // the fraction cut off by the integer cast is not carried into the next number.
    if (damage < minValueToShow)
        return;
    ShowNumber(damage);
    m_timer = minTimeBetweenNumbers;
    m_lastShownHealth = current;
}

void FloatingDamageNumbers::ShowNumber(float damage)
{
    if (!m_interface)
        m_interface = InterfaceLinking::Find();
    Engine::Transform* parent = m_interface ? m_interface->effects.Get() : nullptr;
    const Engine::Vector3 at =
        spawnPoint ? spawnPoint->Position() : GetTransform().Position() + Engine::Vectors::Up;
    Engine::GameObject& number = Engine::Instantiate(numberTemplate, at, Engine::IdentityRotation, parent);
    if (auto* text = number.GetComponentInChildren<Engine::Text>(true))
        text->SetText(std::to_string(static_cast<int>(damage)));
}

} // namespace Game
