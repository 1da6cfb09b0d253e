#pragma once
// The math types of the engine: GLM vectors, matrices and quaternions under short names.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>

#if defined(__SSE__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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

#if defined(__SSE__)
namespace Detail
{
// glm's cross(a, b) on the first three lanes, in its order: (a.y * b.z - b.y * a.z,
// a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y); the fourth lane is a.w * b.w - b.w * a.w.
[[nodiscard]] inline __m128 CrossLanes(__m128 a, __m128 b) noexcept
{
    const __m128 aYzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bZxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bYzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    return _mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(bYzx, aZxy));
}

// RotateVector on the three lanes of `vec`; its fourth lane stays in the fourth lane of the
// answer and never reaches the other three.
[[nodiscard]] inline __m128 RotateLanes(const Quaternion& q, __m128 vec) noexcept
{
    static_assert(sizeof(Quaternion) == 4 * sizeof(float) && offsetof(Quaternion, x) == 0 &&
                  offsetof(Quaternion, w) == 3 * sizeof(float));
    const __m128 quat = _mm_loadu_ps(&q.x);
    const __m128 uv = CrossLanes(quat, vec);
    const __m128 uuv = CrossLanes(quat, uv);
    const __m128 w = _mm_shuffle_ps(quat, quat, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_ps(vec, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(uv, w), uuv), _mm_set1_ps(2.0f)));
}

// `lanes` with the fourth one cleared, bitwise (no arithmetic touches what was there).
[[nodiscard]] inline __m128 FirstThreeLanesOnly(__m128 lanes) noexcept
{
    return _mm_and_ps(lanes, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// The first three lanes written over three floats, and nothing past them.
inline void StoreThreeLanes(float* out, __m128 lanes) noexcept
{
    _mm_storel_pi(reinterpret_cast<__m64*>(out), lanes);
    _mm_store_ss(out + 2, _mm_movehl_ps(lanes, lanes));
}

[[nodiscard]] inline Vector3 FirstThreeLanes(__m128 lanes) noexcept
{
    alignas(16) float out[4];
    _mm_store_ps(out, lanes);
    return {out[0], out[1], out[2]};
}
} // namespace Detail
#endif

// `q * v`: glm's very operations (v + (uv * w + uuv) * 2, uv = q.xyz x v, uuv = q.xyz x uv),
// done for the three components at once where the processor can; the same bits either way.
[[nodiscard]] inline Vector3 RotateVector(const Quaternion& q, const Vector3& v) noexcept
{
#if defined(__SSE__)
    return Detail::FirstThreeLanes(Detail::RotateLanes(q, _mm_setr_ps(v.x, v.y, v.z, 0.0f)));
#else
    return q * v;
#endif
}

// `p * q`: glm's quaternion product, each component summed left to right as glm sums it
// ((a + b) + c) - d, four components at once where the processor can; the same bits either way
// (a - b is a + -b, and negating a product is exact).
[[nodiscard]] inline Quaternion Multiply(const Quaternion& p, const Quaternion& q) noexcept
{
#if defined(__SSE__)
    // Lanes x, y, z, w:
    //   x = pw qx + px qw + py qz - pz qy      y = pw qy + py qw + pz qx - px qz
    //   z = pw qz + pz qw + px qy - py qx      w = pw qw - px qx - py qy - pz qz
    const __m128 a = _mm_loadu_ps(&p.x);
    const __m128 b = _mm_loadu_ps(&q.x);
    const __m128 wLaneNegated = _mm_setr_ps(0.0f, 0.0f, 0.0f, -0.0f);
    const __m128 first = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3)), b);
    const __m128 second = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0)),
                                                _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 3, 3))),
                                     wLaneNegated);
    const __m128 third = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 2, 1)),
                                               _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 0, 2))),
                                    wLaneNegated);
    const __m128 fourth = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 0, 2)),
                                     _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 2, 1)));
    Quaternion product;
    _mm_storeu_ps(&product.x, _mm_sub_ps(_mm_add_ps(_mm_add_ps(first, second), third), fourth));
    return product;
#else
    return p * q;
#endif
}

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
