/*
 * Checks a component that replaces engine gravity with its own scaled pull, applied at the body's
 * centre or at a chosen point. Body() builds a falling box with a given mass, scale and optional
 * off-centre point, high above the water so that nothing else touches it. The tests let time run
 * and read linear velocity for the size of the pull and angular velocity for where it acts. The
 * last test also swaps the point and the body while running, and destroys them.
 */
#include "Game/Match/CustomGravity.h"

#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

namespace
{

class CustomGravityTest : public Testing::SeaTest
{
protected:
    Engine::GameObject& Body(const Engine::Vector3& position, float mass, float scale, bool offsetPoint)
    {
        return World().BuildObject(
            [=](Engine::GameObject& root)
            {
                auto& body = root.AddComponent<Engine::Rigidbody>();
                body.SetMass(mass);
                // With no angular drag a spin stays constant once the torque ends, which the
                // late-point test relies on when it compares the spin before and after a step.
                body.SetAngularDrag(0.0f);
                root.AddComponent<Engine::BoxCollider>(Engine::Vector3(1.0f));
                auto& gravity = root.AddComponent<Game::CustomGravity>();
                gravity.SetGravityScale(scale);
                if (offsetPoint)
                {
                    Engine::GameObject& point = Engine::GameObject::Create("Point", &root.GetTransform());
                    // One unit to the side of the centre gives the pull a lever arm; the point is
                    // a child, so it moves and turns with the body.
                    point.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
                    gravity.SetGravityApplicationPoint(&point.GetTransform());
                }
            },
            nullptr, position, Engine::IdentityRotation, "Body");
    }
};

// One row for each fall; mass varies separately from scale so that a dependence on mass would
// show.
struct ScaleCase
{
    const char* name;
    float mass;
    float scale;
};

class GravityScaleTest : public CustomGravityTest, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(GravityScaleTest, ReplacesEngineGravityWithScaledGravityWhateverTheMass)
{
    Engine::GameObject& object = Body({0, 50, 0}, GetParam().mass, GetParam().scale, false);
    auto& body = *object.GetComponent<Engine::Rigidbody>();
    // Engine gravity has to be off, or it would add to the component's pull: at scale 1 the body
    // would fall at 19.62 instead of 9.81.
    EXPECT_FALSE(body.UseGravity());
    RunSeconds(0.5);
    // At scale 2 this is -19.62, so after 0.5 s the velocity should be -9.81. Mass does not enter:
    // the row with mass 5 and scale 1 must reach the same -4.905 as the row with mass 1.
    const float expected = -9.81f * GetParam().scale;
    EXPECT_NEAR(body.Velocity().y, expected * 0.5f, 0.01f);
    EXPECT_EQ(object.GetComponent<Game::CustomGravity>()->EffectiveGravityAcceleration(),
              Engine::Vector3(0.0f, expected, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Scales, GravityScaleTest,
                         ::testing::Values(ScaleCase{"Weightless", 1.0f, 0.0f},
                                           ScaleCase{"Normal", 1.0f, 1.0f},
                                           ScaleCase{"NormalHeavy", 5.0f, 1.0f},
                                           ScaleCase{"Falling", 1.0f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomGravityTest, AnApplicationPointAwayFromTheCentreTurnsTheBody)
{
    Engine::GameObject& centred = Body({0, 50, 0}, 1.0f, 1.0f, false);
    // Five units aside, so the two unit boxes fall side by side without touching; a contact could
    // turn the centred one.
    Engine::GameObject& offset = Body({5, 50, 0}, 1.0f, 1.0f, true);
    RunSeconds(0.2);
    EXPECT_LT(glm::length(centred.GetComponent<Engine::Rigidbody>()->AngularVelocity()), 1e-4f);
    // Pulling down at +x turns the body about -z.
    EXPECT_LT(offset.GetComponent<Engine::Rigidbody>()->AngularVelocity().z, -0.5f);
}

// The point and the body are found once and kept while nothing is destroyed: a point set
// after waking must still be used, and a destroyed one no longer (nor a destroyed body).
TEST_F(CustomGravityTest, GravityFollowsThePointSetLateAndLeavesItOnceDestroyed)
{
    Engine::GameObject& object = Body({0, 50, 0}, 1.0f, 1.0f, false);
    auto& body = *object.GetComponent<Engine::Rigidbody>();
    auto& gravity = *object.GetComponent<Game::CustomGravity>();
    RunFrames(1);
    // The control step: without a point the pull goes through the centre and gives no spin, so any
    // turning below comes from the point.
    EXPECT_EQ(body.AngularVelocity(), Engine::Vector3(0.0f));
    Engine::GameObject& point = World().BuildObject([](Engine::GameObject&) {}, &object.GetTransform(),
                                                    {1, 0, 0}, Engine::IdentityRotation, "Point");
    gravity.SetGravityApplicationPoint(&point.GetTransform());
    RunFrames(1);
    const Engine::Vector3 turning = body.AngularVelocity();
    EXPECT_LT(turning.z, -0.01f); // pulling down at +x turns the body about -z
    Engine::DestroyImmediate(point);
    RunFrames(1);
    // Back at the centre, the pull adds no torque. A pull still applied at the old point would
    // have made z more negative by another step's worth.
    EXPECT_NEAR(body.AngularVelocity().z, turning.z, 1e-5f);

    // Another body handed over after waking takes the pull; the first one no longer does.
    Engine::GameObject& other = World().BuildObject(
        [](Engine::GameObject& root)
        {
            // Engine gravity is off here too, so that only the pull handed over by SetBody can
            // make this body fall.
            root.AddComponent<Engine::Rigidbody>().SetUseGravity(false);
            root.AddComponent<Engine::BoxCollider>(Engine::Vector3(1.0f));
        },
        nullptr, {20, 50, 0}, Engine::IdentityRotation, "Other");
    auto& otherBody = *other.GetComponent<Engine::Rigidbody>();
    gravity.SetBody(&otherBody);
    // Taken before the step: with engine gravity off and the pull moved elsewhere, the first body
    // must keep exactly this speed.
    const float falling = body.Velocity().y;
    RunFrames(1);
    // One 0.02 s step at 9.81 gives about -0.196, well past the bound.
    EXPECT_LT(otherBody.Velocity().y, -0.1f);
    EXPECT_FLOAT_EQ(body.Velocity().y, falling);
    Engine::DestroyImmediate(other);
    RunFrames(1); // a destroyed body is pushed no more, and nothing breaks
    EXPECT_FLOAT_EQ(body.Velocity().y, falling);
}

} // namespace
