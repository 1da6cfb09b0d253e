/*
 * Builds rotation quaternions, either from three angles in degrees or from a direction to face.
 */
#include "Engine/Core/Math.h"

#include <cmath>

namespace Engine
{

Quaternion EulerDegrees(float x, float y, float z) noexcept
{
    const Quaternion qx = glm::angleAxis(glm::radians(x), Vectors::Right);
    const Quaternion qy = glm::angleAxis(glm::radians(y), Vectors::Up);
    const Quaternion qz = glm::angleAxis(glm::radians(z), Vectors::Forward);
    // The rightmost factor acts on a vector first.
    return qy * qx * qz;
}

Quaternion EulerDegrees(const Vector3& angles) noexcept
{
    return EulerDegrees(angles.x, angles.y, angles.z);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) noexcept
{
    const float length = glm::length(forward);
    // Too short to have a direction, and dividing by its length could give infinities or NaN.
    if (length < 1e-6f)
        return IdentityRotation;
    const Vector3 f = forward / length;
    Vector3 r = glm::cross(up, f);
    // With `up` zero or parallel to `forward` the cross product vanishes, so another axis steps
    // in. Forward and up both (0, 1, 0) use Right, giving r = (0, 0, 1) and u = (1, 0, 0).
    if (glm::length(r) < 1e-6f)
        r = glm::cross(std::fabs(f.y) < 0.99f ? Vectors::Up : Vectors::Right, f);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    // glm takes columns, so local x, y and z map to r, u and f; they are orthonormal and
    // right-handed, as quat_cast needs.
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

} // namespace Engine
