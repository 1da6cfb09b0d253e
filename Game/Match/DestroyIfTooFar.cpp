/*
 * Trigger callbacks reset the time since the last border contact, and Update turns it into a
 * running contact duration before deciding on removal. Trigger calls and frames need not
 * alternate, so a contact counts as continuing for a short grace time.
 */
#include "Game/Match/DestroyIfTooFar.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Game/Match/Health.h"
#include "Game/Match/LevelBorderTrigger.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Passive.h"

#include <cmath>

namespace Game
{

void DestroyIfTooFar::Awake()
{
    m_passive = GetComponent<Passive>();
    m_health = GetComponent<Health>();
}

void DestroyIfTooFar::OnTriggerEnter(Engine::Collider& other)
{
    NoteBorderContact(other);
}

void DestroyIfTooFar::OnTriggerStay(Engine::Collider& other)
{
    NoteBorderContact(other);
}

void DestroyIfTooFar::NoteBorderContact(const Engine::Collider& other) noexcept
{
    if (other.IsTrigger() && other.GetGameObject().GetComponent<LevelBorderTrigger>())
        m_timeSinceLastBorderContact = 0.0f;
}

// Asked every frame by Update alone: inline, so the frame makes no call for it.
inline bool DestroyIfTooFar::MustBeRemoved() const
{
    const Engine::Transform& transform = GetTransform();
    const Engine::Vector3 position = transform.Position();
    // Limits left at their default of 0 remove the body as soon as x or z differs from 0, so they
    // must be set first.
    if (std::abs(position.x) > m_maxHorizontalDistance || std::abs(position.z) > m_maxVerticatDistance)
        return true;
    if (m_borderContactDurationTimer > MAX_CONTACT_SECONDS)
        return true;
    // The heading matters only near the border: most ships never turn it out.
    return m_timeSinceLastBorderContact < RECENT_CONTACT_SECONDS &&
           (transform.Forward().z > 0.0f) == (position.z > 0.0f);
}

void DestroyIfTooFar::Update()
{
    const float dt = Engine::Time::DeltaTime();
    if (m_timeSinceLastBorderContact < RECENT_CONTACT_SECONDS)
        m_borderContactDurationTimer += dt;
    else
        m_borderContactDurationTimer = 0.0f;
    m_timeSinceLastBorderContact += dt;
    // The timers above keep running for a passive object, so a long contact can remove it as soon
    // as it stops being passive.
    if (IsSetPassive(m_passive.Get()))
        return;
    if (MustBeRemoved())
        Remove();
}

void DestroyIfTooFar::Remove()
{
    if (Health* health = m_health.Get())
        health->Kill(nullptr);
    else
        Engine::Destroy(GetGameObject());
}

} // namespace Game
