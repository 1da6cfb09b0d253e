#pragma once
// A curve of keyframes with Hermite tangents: the shape of one animated value over time, or
// an ease drawn by hand. Before the first key and after the last it holds their values.

#include <vector>

namespace Engine
{

struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  // slope arriving at the key; infinite makes the segment a step
    float outTangent = 0.0f; // slope leaving the key
};

class AnimationCurve
{
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line between two keys.
    [[nodiscard]] static AnimationCurve Linear(float startTime, float startValue, float endTime,
                                               float endValue);
    // Flat at both ends, smooth between.
    [[nodiscard]] static AnimationCurve EaseInOut(float startTime, float startValue, float endTime,
                                                  float endValue);
    [[nodiscard]] static AnimationCurve Constant(float startTime, float endTime, float value);

    // Keeps the keys sorted by time.
    void AddKey(const Keyframe& key);
    // 0 for a curve without keys.
    [[nodiscard]] float Evaluate(float time) const noexcept;
    [[nodiscard]] const std::vector<Keyframe>& Keys() const noexcept { return m_keys; }
    // The time of the last key, 0 without keys.
    [[nodiscard]] float Duration() const noexcept { return m_keys.empty() ? 0.0f : m_keys.back().time; }

private:
    std::vector<Keyframe> m_keys;
};

} // namespace Engine
