/*
 * Holds keyframes sorted by time and evaluates them as cubic Hermite segments. The factories only
 * choose keys and tangents; the shape comes from Evaluate, which finds the two keys around a time
 * by binary search and so relies on the sorting.
 */
#include "Engine/Animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys))
{
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float startTime, float startValue, float endTime, float endValue)
{
    const float span = endTime - startTime;
    // Two keys at the same time get a flat slope instead of a division by zero.
    const float slope = span != 0.0f ? (endValue - startValue) / span : 0.0f;
    return AnimationCurve({{startTime, startValue, 0.0f, slope}, {endTime, endValue, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float startTime, float startValue, float endTime, float endValue)
{
    return AnimationCurve({{startTime, startValue, 0.0f, 0.0f}, {endTime, endValue, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float startTime, float endTime, float value)
{
    return AnimationCurve({{startTime, value, 0.0f, 0.0f}, {endTime, value, 0.0f, 0.0f}});
}

void AnimationCurve::AddKey(const Keyframe& key)
{
    auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    m_keys.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const noexcept
{
    if (m_keys.empty())
        return 0.0f;
    if (time <= m_keys.front().time)
        return m_keys.front().value;
    if (time >= m_keys.back().time)
        return m_keys.back().value;
    // Time now lies strictly between the first and last key, so next is neither begin nor end and
    // has a key before it.
    auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float span = k1.time - k0.time;
    // A step holds the left key's value until the right key's time.
    if (span <= 0.0f || std::isinf(k0.outTangent) || std::isinf(k1.inTangent))
        return k0.value;
    const float u = (time - k0.time) / span;
    const float u2 = u * u;
    const float u3 = u2 * u;
    // Tangents are slopes per unit of time while u runs from 0 to 1, hence the factor span. Linear
    // from (0, 0) to (2, 10) has slope 5; at time 1 this gives 1.25 + 5 - 1.25 = 5.
    return (2 * u3 - 3 * u2 + 1) * k0.value + (u3 - 2 * u2 + u) * span * k0.outTangent +
           (-2 * u3 + 3 * u2) * k1.value + (u3 - u2) * span * k1.inTangent;
}

} // namespace Engine
