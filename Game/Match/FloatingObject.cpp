#include "Game/Match/FloatingObject.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/CustomGravity.h"

#include <algorithm>

namespace Game
{

void FloatingObject::SetBody(Engine::Rigidbody* body) noexcept
{
    m_body = body;
    m_seenAt = 0;
}

void FloatingObject::SetGravity(CustomGravity* gravity) noexcept
{
    m_gravity = gravity;
    m_seenAt = 0;
}

void FloatingObject::SetArchimedesMarker(Engine::Transform* marker) noexcept
{
    m_archimedesMarker = marker;
    m_seenAt = 0;
}

void FloatingObject::SetDrags(float underWater, float aboveWater) noexcept
{
    m_underWaterDrag = underWater;
    m_aboveWaterDrag = aboveWater;
}

void FloatingObject::SetGravities(float falling, float normal) noexcept
{
    m_fallingGravity = falling;
    m_normalGravity = normal;
}

void FloatingObject::Awake()
{
    if (!m_body)
        m_body = GetComponent<Engine::Rigidbody>();
    if (!m_gravity)
        m_gravity = GetComponent<CustomGravity>();
    m_seenAt = 0;
}

void FloatingObject::LookUp() noexcept
{
    m_bodySeen = m_body.Get();
    m_markerSeen = m_archimedesMarker.Get();
    m_gravitySeen = m_gravity.Get();
    m_seenAt = Engine::Object::Invalidations();
}

// Only FixedUpdate calls these three, every step: inline, so the step makes one call.
inline void FloatingObject::UpdateDrag(Engine::Rigidbody& body)
{
    if (m_underWaterDrag > 0.0f && m_aboveWaterDrag > 0.0f)
        body.SetDrag(m_aboveWater ? m_aboveWaterDrag : m_underWaterDrag);
}

inline void FloatingObject::UpdateFallingGravity(const Engine::Rigidbody& body, CustomGravity* gravity,
                                                 float height)
{
    if (m_fallingGravity < 0.0f || m_normalGravity < 0.0f)
        return;
    if (height > FALLING_HEIGHT && !m_falling)
    {
        m_falling = true;
        if (gravity)
            gravity->SetGravityScale(m_fallingGravity);
    }
    else if (height <= 0.0f && m_falling && body.Velocity().y >= 0.0f)
    {
        m_falling = false;
        if (gravity)
            gravity->SetGravityScale(m_normalGravity);
    }
}

inline void FloatingObject::ApplyBuoyancy(Engine::Rigidbody& body, float height, float gravityScale)
{
    const float delta = m_archimedesDelta;
    if (height > delta || delta <= 0.0f)
        return;
    float c = std::clamp(height, -delta, delta);
    if (c < 0.0f)
        c *= m_archimedesForceCoefficient;
    const float lift = m_drowningCoefficient * gravityScale * CustomGravity::baseGravity * (1.0f - c / delta);
    const Engine::Vector3 acceleration(0.0f, lift, 0.0f);
    if (const Engine::Transform* marker = m_markerSeen)
        body.AddForceAtPosition(acceleration, marker->Position(), Engine::ForceMode::Acceleration);
    else
        body.AddForce(acceleration, Engine::ForceMode::Acceleration);
}

void FloatingObject::FixedUpdate()
{
    if (m_seenAt != Engine::Object::Invalidations())
        LookUp();
    Engine::Rigidbody* body = m_bodySeen;
    if (!body)
        return;
    if (m_drowning)
        m_drowningCoefficient =
            std::max(0.0f, m_drowningCoefficient - m_drowningSpeed * Engine::Time::FixedDeltaTime());
    // The scale before this step's falling switch; without CustomGravity the body's own
    // gravity is the base one.
    CustomGravity* gravity = m_gravitySeen;
    const float gravityScale = gravity ? gravity->GravityScale() : 1.0f;
    // The transform: for a held (kinematic) body it is what game code moved, for a simulated
    // one it is the pose of the last step.
    const float height = body->GetTransform().Position().y;
    if (height > ABOVE_WATER_HEIGHT)
        m_aboveWater = true;
    else if (height < IN_WATER_HEIGHT)
        m_aboveWater = false;
    UpdateDrag(*body);
    UpdateFallingGravity(*body, gravity, height);
    // A held body takes no force: its state above is kept up, the lift is not worked out.
    if (!body->IsKinematic())
        ApplyBuoyancy(*body, height, gravityScale);
}

} // namespace Game
