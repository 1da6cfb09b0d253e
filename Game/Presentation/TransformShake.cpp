/*
 * Each update draws a fresh random offset for each enabled axis, scales it by the intensity curve
 * and writes it as the target's local position, so offsets never add up. Shake() only sets the
 * countdown that Update runs down.
 */
#include "Game/Presentation/TransformShake.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Game/Presentation/AnimationCurveExtensions.h"

namespace Game
{

void TransformShake::Awake()
{
    if (!transformToShake)
        transformToShake = &GetTransform();
}

void TransformShake::OnEnable()
{
    if (shakeOnAwake)
        Shake();
}

float TransformShake::Offset(bool enabled, float intensity) noexcept
{
    return enabled ? intensity * shakeAmplitude * m_random.Range(-1.0f, 1.0f) : 0.0f;
}

void TransformShake::Update()
{
    Engine::Transform* target = transformToShake.Get();
    if (m_timeLeft <= 0.0f || !target)
        return;
    const float intensity =
        AnimationCurveExtensions::EvaluateCustomReverse(shakeIntensity, m_timeLeft, shakeDuration);
    m_timeLeft -= Engine::Time::DeltaTime();
    const float x = Offset(shakeX, intensity);
    const float y = Offset(shakeY, intensity);
    const float z = Offset(shakeZ, intensity);
    // The frame that uses up the time writes zero instead of the offset; after it the early return
    // stops all writes.
    target->SetLocalPosition(m_timeLeft <= 0.0f ? Engine::Vectors::Zero : Engine::Vector3{x, y, z});
}

} // namespace Game
