#include "Engine/Render/RenderLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

} // namespace
