#pragma once
// The math types of the engine: GLM vectors, matrices and quaternions under short names.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine
{

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    [[nodiscard]] Color WithAlpha(float alpha) const noexcept { return {r, g, b, alpha}; }
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace Vectors
{
inline constexpr Vector3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Left{-1.0f, 0.0f, 0.0f};
} // namespace Vectors

inline constexpr Quaternion IdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation from Euler angles in degrees, applied z, then x, then y (the usual game order).
[[nodiscard]] Quaternion EulerDegrees(float x, float y, float z) noexcept;
[[nodiscard]] Quaternion EulerDegrees(const Vector3& angles) noexcept;
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
[[nodiscard]] Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vectors::Up) noexcept;

[[nodiscard]] inline float Clamp01(float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
[[nodiscard]] inline float Lerp(float a, float b, float t) noexcept
{
    return a + (b - a) * Clamp01(t);
}
[[nodiscard]] inline float InverseLerp(float a, float b, float v) noexcept
{
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
[[nodiscard]] inline float MoveTowards(float current, float target, float maxDelta) noexcept
{
    if (target - current <= maxDelta && current - target <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace Engine
