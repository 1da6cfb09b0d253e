#pragma once
// A clip: keyframed curves of transforms in an object tree (local position, Euler rotation
// and scale by component), curves of other float properties applied through a callback, and
// events at times. Clips are shared, immutable once built, and played by Animation or
// Animator.

#include "Engine/Animation/AnimationCurve.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine
{

class GameObject;

enum class WrapMode
{
    Once, // stops at the end, holding the last pose
    Loop,
};

enum class AnimatedProperty
{
    PositionX,
    PositionY,
    PositionZ,
    EulerX, // degrees; a clip that animates any rotation axis sets all three, 0 where unanimated
    EulerY,
    EulerZ,
    ScaleX,
    ScaleY,
    ScaleZ,
};

struct AnimationEvent
{
    float time = 0.0f; // seconds into the clip; the clip's length for an end event
    std::string name;
    std::function<void(GameObject& root)> callback;
};

class AnimationClip
{
public:
    explicit AnimationClip(std::string name, WrapMode wrap = WrapMode::Once);

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] WrapMode Wrap() const noexcept { return m_wrap; }
    // The latest key or event, or the length set, whichever is longest.
    [[nodiscard]] float Length() const noexcept { return m_length; }
    void SetLength(float seconds);

    // `path` names a descendant of the animated object by names joined with "/"; "" is itself.
    void SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve);
    void SetFloatCurve(std::string name, AnimationCurve curve,
                       std::function<void(GameObject& root, float)> apply);
    void AddEvent(float time, std::string name, std::function<void(GameObject& root)> callback);
    // Kept sorted by time (events at the same time in the order added).
    [[nodiscard]] const std::vector<AnimationEvent>& Events() const noexcept { return m_events; }

    // Puts the object tree in the pose at `time` (no events).
    void Sample(GameObject& root, float time) const;

private:
    struct PathCurves
    {
        std::string path;
        std::array<std::optional<AnimationCurve>, 9> curves; // by AnimatedProperty
    };
    struct FloatCurve
    {
        std::string name;
        AnimationCurve curve;
        std::function<void(GameObject&, float)> apply;
    };
    void Extend(float time) noexcept;

    std::string m_name;
    WrapMode m_wrap;
    float m_length = 0.0f;
    std::vector<PathCurves> m_paths;
    std::vector<FloatCurve> m_floats;
    std::vector<AnimationEvent> m_events;
};

} // namespace Engine
