#pragma once
// Shakes a transform about its local origin for a while, stronger or weaker along a curve,
// and leaves it exactly at the origin.

#include "Engine/Animation/AnimationCurve.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"

namespace Game
{

class TransformShake final : public Engine::Component
{
public:
    Engine::Ref<Engine::Transform> transformToShake; // empty: this object's
    Engine::AnimationCurve shakeIntensity = Engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    float shakeDuration = 1.0f;   // seconds
    float shakeAmplitude = 10.0f; // local units at intensity 1
    bool shakeOnAwake = false;
    bool shakeX = true;
    bool shakeY = true;
    bool shakeZ = false;

    void Shake() noexcept { m_timeLeft = shakeDuration; }
    [[nodiscard]] float TimeLeft() const noexcept { return m_timeLeft; }
    [[nodiscard]] bool IsShaking() const noexcept { return m_timeLeft > 0.0f; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    [[nodiscard]] float Offset(bool enabled, float intensity) noexcept;

    float m_timeLeft = 0.0f; // seconds
    // Its own generator: a shake must not shift the match's random draws.
    Engine::RandomGenerator m_random{0x5A4Bu};
};

} // namespace Game
