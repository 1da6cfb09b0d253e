#include "Engine/Core/Math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace Engine;

namespace
{

// RotateVector must give glm's `q * v` bit for bit: poses worked out with either must agree, or a
// replayed match would not be the one played.
void ExpectSameBits(const Quaternion& q, const Vector3& v)
{
    const Vector3 expected = q * v;
    const Vector3 actual = RotateVector(q, v);
    for (int i = 0; i < 3; ++i)
    {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << "component " << i;
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
                << "component " << i << " of q (" << q.w << ", " << q.x << ", " << q.y << ", " << q.z
                << ") * v (" << v.x << ", " << v.y << ", " << v.z << "): " << actual[i] << " vs "
                << expected[i];
    }
}

TEST(MathTest, RotateVectorIsGlmsRotationBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<Quaternion> turns = {
        IdentityRotation,
        Quaternion(0.0f, 1.0f, 0.0f, 0.0f), // half turns
        Quaternion(0.0f, 0.0f, 0.0f, -1.0f),
        Quaternion(-0.0f, -0.0f, 1.0f, -0.0f),                            // negative zeros
        glm::angleAxis(0.7f, glm::normalize(Vector3(0.3f, 1.0f, -0.4f))), // a ship's heel and heading
        glm::angleAxis(-2.9f, glm::normalize(Vector3(-1.0f, 1e-3f, 0.2f))),
        Quaternion(2.0f, -3.0f, 0.5f, 7.0f), // not of unit length
        Quaternion(1.0f, 1e-30f, -1e-30f, tiny),
    };
    const std::vector<Vector3> vectors = {
        Vectors::Forward,
        Vectors::Right,
        Vectors::Up,
        Vectors::Zero,
        Vector3(-0.0f),
        Vector3(0.3f, -0.12f, 1.4f),
        Vector3(1e30f, -1e30f, 3e29f),
        Vector3(tiny, -tiny, 1e-38f),
        Vector3(inf, 1.0f, 0.0f),
    };
    for (const Quaternion& q : turns)
        for (const Vector3& v : vectors)
            ExpectSameBits(q, v);

    // Everyday poses, where any change of order or grouping shows in the last bits.
    std::mt19937 random(12);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> reach(-500.0f, 500.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const Vector3 axis(unit(random), unit(random), unit(random) + 1.5f);
        const Quaternion q = glm::angleAxis(unit(random) * 3.2f, glm::normalize(axis));
        ExpectSameBits(q, Vector3(reach(random), unit(random), reach(random)));
    }
}

// Multiply must give glm's `p * q` bit for bit, or a pose worked out through it would not be the
// one worked out before. A NaN product is only asked to be a NaN.
void ExpectSameProduct(const Quaternion& p, const Quaternion& q)
{
    const Quaternion expected = p * q;
    const Quaternion actual = Multiply(p, q);
    for (int i = 0; i < 4; ++i)
    {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << "component " << i;
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
                << "component " << i << " of (" << p.w << ", " << p.x << ", " << p.y << ", " << p.z << ") * ("
                << q.w << ", " << q.x << ", " << q.y << ", " << q.z << "): " << actual[i] << " vs "
                << expected[i];
    }
}

TEST(MathTest, MultiplyIsGlmsQuaternionProductBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Signed zeros in every place, where only the order of the sums decides the sign.
    const std::vector<Quaternion> special = {
        IdentityRotation,
        Quaternion(-1.0f, 0.0f, 0.0f, 0.0f),
        Quaternion(1.0f, -0.0f, -0.0f, -0.0f),
        Quaternion(-0.0f, 0.0f, -0.0f, 1.0f),
        Quaternion(0.0f, -0.0f, 1.0f, -0.0f),
        Quaternion(0.0f, 1.0f, 0.0f, 0.0f),
        Quaternion(2.0f, -3.0f, 0.5f, 7.0f),
        Quaternion(1.0f, 1e-30f, -1e-30f, tiny),
        Quaternion(1e30f, -1e30f, 3e29f, 1.0f),
        Quaternion(inf, 0.0f, 1.0f, -0.0f),
        glm::angleAxis(0.7f, glm::normalize(Vector3(0.3f, 1.0f, -0.4f))),
        glm::angleAxis(3.14159f, Vector3(0.0f, 1.0f, 0.0f)),
    };
    for (const Quaternion& p : special)
        for (const Quaternion& q : special)
            ExpectSameProduct(p, q);

    std::mt19937 random(21);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const Quaternion p =
            glm::angleAxis(unit(random) * 3.2f, glm::normalize(Vector3(unit(random), unit(random), 1.5f)));
        const Quaternion q(unit(random), unit(random) * 4.0f, unit(random), unit(random) * 1e-3f);
        ExpectSameProduct(p, q);
    }
}

} // namespace
