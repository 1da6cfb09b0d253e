/*
 * Rescales a time span to a curve's own length before evaluating it.
 */
#include "Game/Presentation/AnimationCurveExtensions.h"

#include "Engine/Animation/AnimationCurve.h"

namespace Game::AnimationCurveExtensions
{

float EvaluateCustom(const Engine::AnimationCurve& curve, float currentTime, float maxTime) noexcept
{
    const auto& keys = curve.Keys();
    if (keys.empty())
        return 0.0f;
    const Engine::Keyframe& last = keys.back();
    // Avoids dividing by zero; a negative span counts as finished too.
    if (maxTime <= 0.000001f)
        return last.value;
    // With the last key at 2, time 5 of 10 evaluates the curve at 1.
    return curve.Evaluate(currentTime / maxTime * last.time);
}

float EvaluateCustomReverse(const Engine::AnimationCurve& curve, float reversedCurrentTime,
                            float maxTime) noexcept
{
    // With 3 of 10 left, this evaluates at 7.
    return EvaluateCustom(curve, maxTime - reversedCurrentTime, maxTime);
}

} // namespace Game::AnimationCurveExtensions
