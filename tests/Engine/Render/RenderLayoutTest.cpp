#include "Engine/Render/RenderLayout.h"

#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace Engine;

namespace
{

// A particle's or line's colour reaches the screen as bytes: each channel is the nearest of
// 0..255 to its value (halves away from zero, as lround), out-of-range values clamped.
TEST(DynamicVertexTest, PackRoundsEachChannelToTheNearestByte)
{
    std::vector<float> values = {-1.0f, -0.0f, 0.0f, 1.0f, 2.0f, 1e-9f, 0.9999999f};
    for (int k = 0; k <= 255; ++k)
        for (const float at : {static_cast<float>(k) / 255.0f, (static_cast<float>(k) + 0.5f) / 255.0f})
        {
            // The values just around each byte and each half-way point, where rounding turns.
            float below = at, above = at;
            for (int step = 0; step < 4; ++step)
            {
                values.push_back(below = std::nextafter(below, 0.0f));
                values.push_back(above = std::nextafter(above, 2.0f));
            }
            values.push_back(at);
        }
    for (const float v : values)
    {
        const auto expected = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        const uint32_t packed = DynamicVertex::Pack(Color{v, 1.0f - v, 0.5f, v});
        uint8_t bytes[4];
        std::memcpy(bytes, &packed, sizeof bytes);
        EXPECT_EQ(bytes[0], expected) << "red " << v;
        EXPECT_EQ(bytes[1], static_cast<uint8_t>(std::lround(std::clamp(1.0f - v, 0.0f, 1.0f) * 255.0f)))
            << "green " << 1.0f - v;
        EXPECT_EQ(bytes[2], 128) << "blue 0.5";
        EXPECT_EQ(bytes[3], expected) << "alpha " << v;
    }
}

// The renderer places every instance with AffineRows: down a chain of transforms each world
// matrix must be the one Transform works out, entry for entry (a zero may differ in sign
// only, which == ignores), or the pictures would move by a rounding.
class AffineRowsTest : public Testing::WorldTest
{
};

TEST_F(AffineRowsTest, AChainOfTransformsGivesTransformsOwnWorldMatrices)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> any(-3.0f, 3.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> scale(0.05f, 4.0f);
    for (int chain = 0; chain < 200; ++chain)
    {
        Transform* parent = nullptr;
        AffineRows world{};
        for (int depth = 0; depth < 4; ++depth)
        {
            Transform& t = GameObject::Create("t", parent).GetTransform();
            t.SetLocalPosition({any(random), any(random), any(random)});
            t.SetLocalRotation(EulerDegrees(angle(random), angle(random), angle(random)));
            // Mirrored and flat scales too: the renderer draws whatever the scene holds.
            const float flat = chain % 7 == 0 ? 0.0f : scale(random);
            t.SetLocalScale({chain % 5 == 0 ? -scale(random) : scale(random), flat, scale(random)});
            const AffineRows local = AffineRows::Local(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
            world = parent ? world * local : local;
            const Matrix4 expected = t.LocalToWorldMatrix();
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    ASSERT_EQ(world.rows[row][column], expected[column][row])
                        << "chain " << chain << " depth " << depth << " row " << row << " column " << column;
            EXPECT_EQ(world.Translation(), Vector3(expected[3]));
            EXPECT_EQ(world.Column(1), Vector3(expected[1]));
            parent = &t;
        }
    }
}

} // namespace
