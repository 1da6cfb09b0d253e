// GlobalCamera, SceneCamera, AlwaysFaceCamera, ScaleWithCameraDistance and the curve helpers.
#include "Engine/Animation/AnimationCurve.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Presentation/AlwaysFaceCamera.h"
#include "Game/Presentation/AnimationCurveExtensions.h"
#include "Game/Presentation/CameraRig.h"
#include "Game/Presentation/ScaleWithCameraDistance.h"
#include "Game/Presentation/SceneCamera.h"
#include "tests/Game/Presentation/PresentationFixture.h"

#include <glm/geometric.hpp>

using namespace Engine;
namespace Curves = Game::AnimationCurveExtensions;

namespace
{

TEST(AnimationCurveExtensionsTest, StretchesTheCurveOverMaxTime)
{
    // The curve runs from value 0 at time 0 to value 4 at time 2. Half of the maximum time, 5 of
    // 10, lands on curve time 1 and gives 2. In reverse the argument is the time left: 2.5 of 10
    // left means 0.75 of the curve, time 1.5, value 3.
    const AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(Curves::EvaluateCustom(curve, 5.0f, 10.0f), 2.0f);
    EXPECT_FLOAT_EQ(Curves::EvaluateCustom(curve, 10.0f, 10.0f), 4.0f);
    EXPECT_FLOAT_EQ(Curves::EvaluateCustomReverse(curve, 2.5f, 10.0f), 3.0f); // 7.5 s elapsed
}

TEST(AnimationCurveExtensionsTest, ZeroMaxTimeGivesTheLastKeyWhateverTheTime)
{
    const AnimationCurve curve = AnimationCurve::Linear(0.0f, 1.0f, 3.0f, 7.0f);
    for (float t : {-5.0f, 0.0f, 0.5f, 1000.0f})
    {
        EXPECT_FLOAT_EQ(Curves::EvaluateCustom(curve, t, 0.0f), 7.0f);
        // A tiny maximum counts as zero too. Plain division would turn t = 0 into the start of the
        // curve and give 1 instead of 7.
        EXPECT_FLOAT_EQ(Curves::EvaluateCustom(curve, t, 0.0000005f), 7.0f);
    }
    // A curve without keys has no last key to give, so the result is 0.
    EXPECT_FLOAT_EQ(Curves::EvaluateCustom(AnimationCurve(), 1.0f, 0.0f), 0.0f);
}

class CameraComponentsTest : public Testing::PresentationTest
{
};

TEST_F(CameraComponentsTest, ScaleWithCameraDistanceDefaults)
{
    Camera& camera = MakeCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    camera.SetMain(true);
    GameObject& label = GameObject::Create("Label");
    auto& scaler = label.AddComponent<Game::ScaleWithCameraDistance>();
    struct Case
    {
        float distance;
        float scale;
    };
    // The scale grows in a straight line from 1 at distance 0 to 2.5 at distance 100, so 50 gives
    // 1 + 0.5 * 1.5 = 1.75. Beyond 100 the scale stays at 2.5, while the reported distance is
    // still the real one, 250.
    for (Case c : {Case{0.0f, 1.0f}, Case{50.0f, 1.75f}, Case{100.0f, 2.5f}, Case{250.0f, 2.5f}})
    {
        label.GetTransform().SetPosition({0.0f, 0.0f, c.distance});
        RunFrames();
        EXPECT_FLOAT_EQ(scaler.LastDistanceToCamera(), c.distance);
        EXPECT_NEAR(label.GetTransform().LocalScale().x, c.scale, 1e-5f) << "at " << c.distance;
        EXPECT_FLOAT_EQ(label.GetTransform().LocalScale().z, label.GetTransform().LocalScale().x);
    }
    EXPECT_FLOAT_EQ(scaler.MaxDistance(), 100.0f);
}

TEST_F(CameraComponentsTest, ScaleWithCameraDistanceFallsBackWhenItsCameraDies)
{
    Camera& first = MakeCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    first.SetMain(true);
    GameObject& label = GameObject::Create("Label");
    label.GetTransform().SetPosition({0.0f, 0.0f, 100.0f});
    label.AddComponent<Game::ScaleWithCameraDistance>();
    RunFrames();
    // The second camera stands exactly where the label is. Its distance of 0 gives scale 1, while
    // the first camera's distance of 100 gives 2.5, so the scale tells which camera is in use.
    Camera& second = MakeCamera({0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 0.0f});
    second.SetMain(true);
    Destroy(first.GetGameObject());
    RunFrames(2);
    EXPECT_NEAR(label.GetTransform().LocalScale().x, 1.0f, 1e-5f);
}

TEST_F(CameraComponentsTest, AlwaysFaceCameraPointsItsBackAtTheCamera)
{
    Camera& camera = MakeCamera({0.0f, 5.0f, -10.0f});
    GameObject& label = GameObject::Create("Label");
    label.GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    auto& face = label.AddComponent<Game::AlwaysFaceCamera>();
    face.customCamera = &camera;
    RunFrames();
    const Vector3 toCamera =
        glm::normalize(camera.GetTransform().Position() - label.GetTransform().Position());
    // Forward points away from the camera, so the label shows the camera its back side; a dot
    // product of 1 means the two directions agree.
    EXPECT_NEAR(glm::dot(label.GetTransform().Forward(), -toCamera), 1.0f, 1e-4f);

    face.onlyRotateAroundX = true;
    RunFrames();
    // The camera is 2 units to the side of the label, so a full turn towards it would leave an x
    // part in Forward.
    EXPECT_NEAR(label.GetTransform().Forward().x, 0.0f, 1e-5f); // turned about x only
}

TEST_F(CameraComponentsTest, FirstSceneCameraMakesTheRigAndEveryPlaceholderGoes)
{
    Game::CameraRig::Register();
    // As a scene builds it: the placeholder wakes once its object is complete.
    auto place = [this]
    {
        Ref<GameObject> placeholder;
        World().BuildGroup(
            [&placeholder]
            {
                GameObject& object = GameObject::Create("SceneCamera");
                object.AddComponent<Game::SceneCamera>().globalCameraTemplate =
                    Templates::Load(Game::CameraRig::GLOBAL_CAMERA);
                placeholder = &object;
            });
        return placeholder;
    };
    Ref<GameObject> first = place();
    // The rig must exist as soon as the placeholder has been built, before any frame runs.
    Game::GlobalCamera* rig = Game::GlobalCamera::instance();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->mainCamera(), nullptr);
    // The rig belongs to the kept scene and not to the placeholder's, and the second placeholder
    // must find it there and make no other.
    EXPECT_EQ(rig->GetGameObject().SceneId(), World().KeptSceneId());
    // The rig looks from behind the local side towards +z and down at the sea.
    EXPECT_GT(rig->mainCamera()->GetTransform().Forward().z, 0.0f);
    EXPECT_LT(rig->mainCamera()->GetTransform().Forward().y, 0.0f);
    Ref<GameObject> second = place();
    EXPECT_EQ(Game::GlobalCamera::instance(), rig);
    RunFrames();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(Game::ResolveCamera(nullptr), rig->mainCamera());
}

} // namespace
