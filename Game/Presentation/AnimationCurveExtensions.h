#pragma once
// Curves stretched over a span of time: the whole curve, whatever its own length, maps onto
// [0, maxTime].

namespace Engine
{
class AnimationCurve;
}

namespace Game::AnimationCurveExtensions
{

// The curve at (currentTime / maxTime) of its length; the last key's value when maxTime is
// (nearly) 0, and 0 for a curve without keys.
[[nodiscard]] float EvaluateCustom(const Engine::AnimationCurve& curve, float currentTime,
                                   float maxTime) noexcept;

// EvaluateCustom at maxTime - reversedCurrentTime: the curve by elapsed time when given the
// time left.
[[nodiscard]] float EvaluateCustomReverse(const Engine::AnimationCurve& curve, float reversedCurrentTime,
                                          float maxTime) noexcept;

} // namespace Game::AnimationCurveExtensions
