/*
 * Replaces the engine's gravity with a scaled acceleration applied on each physics step. The step
 * works from plain pointers copied out of the Refs, and refreshes them when a setter has cleared
 * the stamp or the engine's invalidation count has moved.
 */
#include "Game/Match/CustomGravity.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Rigidbody.h"

namespace Game
{

void CustomGravity::SetBody(Engine::Rigidbody* body) noexcept
{
    m_body = body;
    m_seenAt = 0;
}

void CustomGravity::SetGravityApplicationPoint(Engine::Transform* point) noexcept
{
    m_gravityApplicationPoint = point;
    m_seenAt = 0;
}

void CustomGravity::Awake()
{
    if (!m_body)
        m_body = GetComponent<Engine::Rigidbody>();
    m_seenAt = 0;
}

void CustomGravity::LookUp() noexcept
{
    m_bodySeen = m_body.Get();
    m_pointSeen = m_gravityApplicationPoint.Get();
    m_seenAt = Engine::Object::Invalidations();
}

void CustomGravity::OnEnable()
{
    // Otherwise both gravities would add up. This runs only on enabling, so the body has to be
    // known by then.
    if (Engine::Rigidbody* body = m_body.Get())
        body->SetUseGravity(false);
}

void CustomGravity::FixedUpdate()
{
    if (m_seenAt != Engine::Object::Invalidations())
        LookUp();
    Engine::Rigidbody* body = m_bodySeen;
    // A held (kinematic) body takes no force: the point's pose is not worth working out.
    if (!body || body->IsKinematic())
        return;
    // Acceleration mode ignores mass: a scale of 2 gives -19.62 along y for light and heavy bodies
    // alike.
    const Engine::Vector3 acceleration = EffectiveGravityAcceleration();
    if (const Engine::Transform* point = m_pointSeen)
        body->AddForceAtPosition(acceleration, point->Position(), Engine::ForceMode::Acceleration);
    else
        body->AddForce(acceleration, Engine::ForceMode::Acceleration);
}

} // namespace Game
