#include "Engine/Physics/Rigidbody.h"

#include "tests/Engine/Physics/PhysicsTestSupport.h"

#include <cmath>

using namespace Engine;

namespace
{

class RigidbodyTest : public Testing::PhysicsTest
{
};

TEST_F(RigidbodyTest, FallsWithGravityAndWritesItsPoseBack)
{
    GameObject& box = Box("box", {0.0f, 100.0f, 0.0f});
    Body(box).SetDrag(0.0f);
    const int steps = 50;
    RunFrames(steps); // one fixed step per frame
    const float t = steps * World().GetTime().fixedDeltaTime;
    EXPECT_NEAR(Body(box).Velocity().y, -9.81f * t, 1e-3f);
    // Semi-implicit Euler: the position lags the exact parabola by g * t * dt / 2.
    const float expectedY = 100.0f - 0.5f * 9.81f * t * t - 0.5f * 9.81f * t * 0.02f;
    EXPECT_NEAR(box.GetTransform().Position().y, expectedY, 1e-2f);
    EXPECT_NEAR(Body(box).Position().y, box.GetTransform().Position().y, 1e-5f);
}

} // namespace
