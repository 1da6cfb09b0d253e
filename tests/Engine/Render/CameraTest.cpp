/*
 * Checks the camera's conversions between pixels, rays and world points, its matrix overrides, the
 * choice of the main camera and the callback list. Most geometry cases send a pixel through
 * ScreenPointToRay, follow the ray to the plane y = 0 and compare the hit with a position worked
 * out by hand. Others convert there and back, or compare two ways to the same answer. Pixels count
 * from the bottom left of a screen whose size the fixture sets first.
 */
#include "Engine/Render/Camera.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "tests/Support/TestWorld.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

using namespace Engine;

namespace
{

constexpr int W = 1280;
constexpr int H = 720;
// The cast keeps this from being an integer division, which would give 1 instead of about 1.78.
constexpr float ASPECT = static_cast<float>(W) / H;

// A camera rig on a 1280x720 screen; every case builds its own camera.
class CameraTest : public Testing::WorldTest
{
protected:
    CameraTest() { Screen::SetSize(W, H); }

    // The two points must differ, and up must not run along the line between them, or the rotation
    // is undefined. Cameras that look straight down therefore pass Forward as up.
    Camera& MakeCamera(const Vector3& position, const Vector3& lookAt, const Vector3& up = Vectors::Up)
    {
        GameObject& object = GameObject::Create("Camera");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(LookRotation(lookAt - position, up));
        return object.AddComponent<Camera>();
    }

    // Answers where the pixel's ray meets the plane y = 0. The distance along the ray is -origin.y
    // / direction.y: from height 10 with direction.y = -0.5 it is 20. A ray that is level or rises
    // would give an endless or negative distance, which the check reports without stopping the
    // test.
    static Vector3 HitOnSea(const Camera& camera, const Vector2& pixel)
    {
        const Ray ray = camera.ScreenPointToRay(pixel);
        EXPECT_LT(ray.direction.y, 0.0f)
            << "pixel " << pixel.x << "," << pixel.y << " looks away from the sea";
        return ray.GetPoint(-ray.origin.y / ray.direction.y);
    }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct ScreenCase
{
    Vector2 ndc; // -1..1 across the screen
};

const ScreenCase SCREEN_CASES[] = {{{0, 0}},         {{1, 1}},        {{-1, -1}},
                                   {{0.5f, -0.25f}}, {{-0.8f, 0.6f}}, {{1, -1}}};

// Shifts -1..1 to 0..1 and scales it to the screen: (0.5, -0.25) becomes 0.75 * 1280 = 960 and
// 0.375 * 720 = 270.
Vector2 PixelOf(const Vector2& ndc)
{
    return {(ndc.x + 1.0f) * 0.5f * W, (ndc.y + 1.0f) * 0.5f * H};
}

// Looking straight down with screen-up along +z, a pixel's ndc maps linearly onto the sea.
TEST_F(CameraTest, ScreenPointsHitTheSeaWhereTheGeometrySays)
{
    const float height = 10.0f;
    Camera& ortho = MakeCamera({2, height, 3}, {2, 0, 3}, Vectors::Forward);
    ortho.SetProjection(CameraProjection::Orthographic);
    // The size is half the height of the view, so 5 shows 10 units down the screen. For ndc (0.5,
    // -0.25) the hit is x = 2 + 0.5 * 5 * 1.78, about 6.44, and z = 3 - 1.25 = 1.75.
    ortho.SetOrthographicSize(5.0f);
    Camera& perspective = MakeCamera({2, height, 3}, {2, 0, 3}, Vectors::Forward);
    perspective.SetFieldOfView(90.0f);
    for (const ScreenCase& c : SCREEN_CASES)
    {
        const Vector2 pixel = PixelOf(c.ndc);
        ExpectNear(HitOnSea(ortho, pixel), {2 + c.ndc.x * 5.0f * ASPECT, 0, 3 + c.ndc.y * 5.0f}, 1e-3f,
                   "orthographic");
        // tan(45 degrees) = 1: the half-height of the view at distance h is h.
        ExpectNear(HitOnSea(perspective, pixel), {2 + c.ndc.x * height * ASPECT, 0, 3 + c.ndc.y * height},
                   1e-2f, "perspective");
    }
}

TEST_F(CameraTest, TiltedCameraAimsItsCentreAtTheLookedAtPoint)
{
    const Vector3 target{1.5f, 0.0f, 7.0f};
    Camera& camera = MakeCamera({-3, 6, -8}, target);
    ExpectNear(HitOnSea(camera, {W / 2.0f, H / 2.0f}), target, 1e-3f, "centre");
    // A pixel higher on the screen looks further away along the view.
    const Vector3 higher = HitOnSea(camera, {W / 2.0f, H * 0.75f});
    EXPECT_GT(glm::dot(higher - target, camera.GetTransform().Forward()), 0.0f);
}

TEST_F(CameraTest, ViewportCentreIsTheViewCentre)
{
    const Vector3 target{0, 0, 5};
    Camera& camera = MakeCamera({0, 5, 0}, target);
    // The viewport is the right half of the screen, 640 by 720, so the aspect drops to about 0.89
    // and the centre moves to pixel (960, 360).
    camera.SetViewport({0.5f, 0.0f, 0.5f, 1.0f});
    EXPECT_FLOAT_EQ(camera.Aspect(), (W * 0.5f) / H);
    ExpectNear(HitOnSea(camera, {W * 0.75f, H * 0.5f}), target, 1e-3f, "right half's centre");
}

TEST_F(CameraTest, WorldToScreenPointInvertsScreenPointToRay)
{
    Camera& camera = MakeCamera({4, 7, -9}, {0, 0, 2});
    for (const CameraProjection projection : {CameraProjection::Perspective, CameraProjection::Orthographic})
    {
        camera.SetProjection(projection);
        for (const ScreenCase& c : SCREEN_CASES)
            for (const float distance : {1.0f, 12.5f, 80.0f})
            {
                const Vector2 pixel = PixelOf(c.ndc);
                const Vector3 world = camera.ScreenPointToRay(pixel).GetPoint(distance);
                // The z of the result is the depth, which ScreenToWorldPoint needs below to find
                // the same point again and not just its ray.
                const Vector3 back = camera.WorldToScreenPoint(world);
                EXPECT_NEAR(back.x, pixel.x, 0.05f);
                EXPECT_NEAR(back.y, pixel.y, 0.05f);
                // The tolerance grows with distance, since the same small error in a pixel or
                // direction moves a far point more: 0.002 at 1 unit, 0.16 at 80.
                ExpectNear(camera.ScreenToWorldPoint(back), world, 2e-3f * distance, "screen to world");
            }
    }
}

TEST_F(CameraTest, ScreenDepthIsTheDistanceInFrontOfTheCamera)
{
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 7}).z, 7.0f, 1e-5f);
    // A point behind the camera keeps a negative depth, so callers can tell it from one in front.
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, -3}).z, -3.0f, 1e-5f);
    // GL view space: the camera looks down -z.
    const Vector4 view = camera.WorldToCameraMatrix() * Vector4(1, 2, 7, 1);
    ExpectNear(Vector3(view), {1, 2, -7}, 1e-5f, "view space");
    // Right of the camera is right on the screen, up is up.
    EXPECT_GT(camera.WorldToScreenPoint({1, 0, 7}).x, W / 2.0f);
    EXPECT_GT(camera.WorldToScreenPoint({0, 1, 7}).y, H / 2.0f);
}

// A mapping taken once answers what the camera answers, to the bit, with its overrides; it is
// a snapshot: once the camera moves, a new one is needed.
TEST_F(CameraTest, AScreenMappingConvertsExactlyAsTheCameraDidWhenTaken)
{
    Camera& camera = MakeCamera({4, 7, -9}, {0, 0, 2});
    // The last point lies behind the camera, so the comparison also covers depths below zero.
    const Vector3 points[] = {{0, 0, 2}, {-3, 0.5f, 11}, {6, 2, -1}, {4, 7, -30}};
    // Reads the camera at the time of each call, so every use compares the mapping with the
    // camera's state at that point, overrides and viewport included.
    const auto expectSame = [&](const ScreenMapping& mapping, const char* what)
    {
        for (const Vector3& point : points)
        {
            const Vector3 direct = camera.WorldToScreenPoint(point);
            const Vector3 mapped = mapping.WorldToScreenPoint(point);
            EXPECT_EQ(mapped.x, direct.x) << what;
            EXPECT_EQ(mapped.y, direct.y) << what;
            EXPECT_EQ(mapped.z, direct.z) << what;
        }
    };
    for (const CameraProjection projection : {CameraProjection::Perspective, CameraProjection::Orthographic})
    {
        camera.SetProjection(projection);
        expectSame(camera.CurrentScreenMapping(), "computed matrices");
    }
    camera.SetWorldToCameraOverride(glm::translate(camera.ComputedWorldToCameraMatrix(), Vector3(3, 0, 0)));
    camera.SetViewport({0.25f, 0.0f, 0.5f, 1.0f});
    expectSame(camera.CurrentScreenMapping(), "override and viewport");

    camera.ResetWorldToCamera();
    const ScreenMapping before = camera.CurrentScreenMapping();
    camera.GetTransform().SetPosition({-2, 9, -12});
    // The old mapping must still answer for the old position, so the two have to differ. A mapping
    // that followed the camera would fail here.
    EXPECT_NE(before.WorldToScreenPoint(points[1]).x, camera.WorldToScreenPoint(points[1]).x);
    expectSame(camera.CurrentScreenMapping(), "after the move");
}

// The mirror of a flipped view: projection times scale(-1, 1, 1). Rays must follow it, and
// resetting must give the computed matrix back.
TEST_F(CameraTest, ProjectionOverrideMirrorsRaysAndResets)
{
    Camera& camera = MakeCamera({0, 10, 0}, {0, 0, 0}, Vectors::Forward);
    const Vector2 pixel = PixelOf({0.5f, 0.3f});
    const Vector3 plain = HitOnSea(camera, pixel);
    // Multiplied on the right, the scale acts on view space before the projection and flips left
    // and right. The camera stands at x = 0 and looks straight down, so the mirrored hit is the
    // plain one with x negated.
    camera.SetProjectionOverride(camera.ProjectionMatrix() * glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)));
    EXPECT_TRUE(camera.HasProjectionOverride());
    ExpectNear(HitOnSea(camera, pixel), {-plain.x, 0, plain.z}, 1e-3f, "mirrored");
    camera.ResetProjection();
    EXPECT_EQ(camera.ProjectionMatrix(), camera.ComputedProjectionMatrix());
    ExpectNear(HitOnSea(camera, pixel), plain, 1e-4f, "reset");
}

TEST_F(CameraTest, WorldToCameraOverrideIsUsedAndReset)
{
    Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    // glm::translate multiplies on the right, so world points move by +3 in x before the view
    // matrix applies. The point at x = -3 thus lands on the old centre, pixel 640.
    const Matrix4 shifted = glm::translate(camera.ComputedWorldToCameraMatrix(), Vector3(3, 0, 0));
    camera.SetWorldToCameraOverride(shifted);
    EXPECT_NEAR(camera.WorldToScreenPoint({-3, 0, 0}).x, W / 2.0f, 1e-2f);
    camera.ResetWorldToCamera();
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 0}).x, W / 2.0f, 1e-2f);
}

// What a world unit spans on screen where a point is: the span of a small step up the view
// there, for both projections; nothing behind the camera.
TEST_F(CameraTest, PixelsPerUnitAreWhatAStepUpTheViewSpans)
{
    Camera& perspective = MakeCamera({0, 12, -9}, {0, 0, 0});
    Camera& orthographic = MakeCamera({0, 12, -9}, {0, 0, 0});
    orthographic.SetProjection(CameraProjection::Orthographic);
    orthographic.SetOrthographicSize(6.0f);
    for (const Camera* camera : {&perspective, &orthographic})
        for (const Vector3& point : {Vector3(0, 0, 0), Vector3(4, 0, 3), Vector3(-5, 1, -2)})
        {
            const Vector3 up = camera->GetTransform().Up() * 0.01f;
            const float span = camera->WorldToScreenPoint(point + up).y - camera->WorldToScreenPoint(point).y;
            // Dividing the span of a 0.01 step by 0.01 gives pixels per unit. The tolerance is 2%
            // of that value, as perspective changes slightly over the step and the small
            // difference loses some precision.
            EXPECT_NEAR(camera->PixelsPerUnitAt(point), span / 0.01f, 0.02f * span / 0.01f)
                << point.x << "," << point.y << "," << point.z;
        }
    // Size 6 shows 12 units over 720 pixels, so a unit is 60 pixels wherever the point is.
    EXPECT_NEAR(orthographic.PixelsPerUnitAt({3, 0, 0}), H / 12.0f, 1e-3f);
    EXPECT_EQ(perspective.PixelsPerUnitAt({0, 20, -20}), 0.0f) << "behind the camera";
}

// With no camera the answer is null. Among unmarked cameras the lowest depth wins, so -1 beats 5
// although it was created later. The mark overrides depth, but only while its camera is enabled.
TEST_F(CameraTest, MainIsTheMarkedCameraElseTheFirstDrawn)
{
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& late = MakeCamera({0, 0, 0}, {0, 0, 1});
    late.SetDepth(5.0f);
    Camera& early = MakeCamera({0, 0, 0}, {0, 0, 1});
    early.SetDepth(-1.0f);
    EXPECT_EQ(Camera::Main(), &early);
    late.SetMain(true);
    EXPECT_EQ(Camera::Main(), &late);
    late.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &early);
}

TEST_F(CameraTest, CallbackListRunsInOrderAndHandlersMayRemoveThemselves)
{
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    CameraCallbackList list;
    std::vector<int> calls;
    int second = 0;
    list.Add([&](Camera& c) { calls.push_back(&c == &camera ? 1 : -1); });
    // The handler captures second by reference because its id is known only once Add returns. By
    // the time Invoke runs it, the variable holds that id.
    second = list.Add(
        [&](Camera&)
        {
            calls.push_back(2);
            list.Remove(second);
            // The handler still uses its own captures after removing itself, so the list has to
            // keep it alive until it returns. The one added here waits for the next Invoke: the
            // first run gives 1, 2 and the second 1, 3.
            list.Add([&](Camera&) { calls.push_back(3); });
        });
    list.Invoke(camera);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    list.Invoke(camera);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 3}));
    EXPECT_EQ(list.Count(), 2u);
}

} // namespace
