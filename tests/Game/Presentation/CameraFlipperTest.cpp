/*
 * Checks the left-right mirroring of a camera's picture and the UI elements that follow it. A flip
 * changes a process-wide list of flipped cameras and posts a record on the bus; the render hooks
 * then apply the mirrored projection and the inverted culling around each render. UI elements
 * listen for the record and change the sign of their scale and the alignment of their text. Tests
 * invoke the render events by hand, and each camera they flip must be unflipped again at the end
 * because the list outlives the test's world.
 */
#include "Game/Presentation/CameraFlipper.h"

#include "Engine/UI/Text.h"
#include "Game/Presentation/CameraFlipperGameUi.h"
#include "tests/Game/Presentation/PresentationFixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <stdexcept>
#include <vector>

using namespace Engine;
using Game::CameraFlipper;
using Game::CameraFlipperGameUi;
using Game::HorizontalAlignment;

namespace
{

class CameraFlipperTest : public Testing::PresentationTest
{
protected:
    // Records the camera of each posted flip in order, so tests can count the posts as well as see
    // which camera they name.
    CameraFlipperTest()
    {
        m_subscription = m_bus->Subscribe<CameraFlipper::OnFlipped>(
            [this](const CameraFlipper::OnFlipped& record) { m_posted.push_back(record.camera.Get()); });
    }
    ~CameraFlipperTest() override
    {
        // The flipped list is process-wide: leave no camera of this world in it.
        for (Camera* camera : m_cameras)
            if (camera)
                CameraFlipper::SetFlipped(*camera, false);
    }
    // Hands the same camera back, so a test can wrap MakeCamera in it and have the camera
    // unflipped at the end.
    Camera& Tracked(Camera& camera)
    {
        m_cameras.push_back(&camera);
        return camera;
    }
    static void Render(Camera& camera)
    {
        Camera::onPreRender.Invoke(camera);
        Camera::onPostRender.Invoke(camera);
    }

    Game::SubscriptionPtr m_subscription;
    std::vector<Camera*> m_posted;
    // Raw pointers that the destructor calls through, so a tracked camera has to live until the
    // end of its test.
    std::vector<Camera*> m_cameras;
};

TEST_F(CameraFlipperTest, FlipTwiceRestoresTheComputedMatricesAndPostsTwice)
{
    Camera& camera = Tracked(MakeCamera());
    const Matrix4 computed = camera.ComputedProjectionMatrix();
    CameraFlipper::Flip(camera);
    EXPECT_TRUE(CameraFlipper::IsFlipped(&camera));
    Camera::onPreRender.Invoke(camera);
    // The scale stands on the right of the projection, so it negates x in view space before
    // projecting: left and right swap, up and depth stay.
    EXPECT_EQ(camera.ProjectionMatrix(), computed * glm::scale(Matrix4(1.0f), {-1.0f, 1.0f, 1.0f}));
    // The mirror stays between renders, so touches convert through the mirrored picture.
    Camera::onPostRender.Invoke(camera);
    EXPECT_TRUE(CameraFlipper::MirrorsProjection(camera));

    CameraFlipper::Flip(camera);
    EXPECT_FALSE(CameraFlipper::IsFlipped(&camera));
    // The second flip takes the override away at once, without waiting for another render.
    EXPECT_FALSE(camera.HasProjectionOverride());
    EXPECT_EQ(camera.ProjectionMatrix(), computed);
    EXPECT_EQ(camera.WorldToCameraMatrix(), camera.ComputedWorldToCameraMatrix());
    // Both directions post: one record for flipping and one for flipping back.
    EXPECT_EQ(m_posted, (std::vector<Camera*>{&camera, &camera}));
}

TEST_F(CameraFlipperTest, SetFlippedToTheCurrentStateDoesNothing)
{
    Camera& camera = Tracked(MakeCamera());
    CameraFlipper::SetFlipped(camera, false);
    EXPECT_TRUE(m_posted.empty());
    CameraFlipper::SetFlipped(camera, true);
    CameraFlipper::SetFlipped(camera, true);
    EXPECT_TRUE(CameraFlipper::IsFlipped(&camera));
    EXPECT_EQ(m_posted.size(), 1u);
}

TEST_F(CameraFlipperTest, OnlyTheFlippedCameraRendersWithInvertedCulling)
{
    Camera& flipped = Tracked(MakeCamera());
    Camera& plain = Tracked(MakeCamera({5.0f, 5.0f, -5.0f}));
    CameraFlipper::Flip(flipped);
    Camera::onPreRender.Invoke(flipped);
    // Mirroring reverses the winding of triangles, so culling must be inverted too or the wrong
    // faces would vanish. The setting belongs to the renderer and not to a camera, so it has to be
    // undone after the render, before the next camera draws.
    EXPECT_TRUE(Renderer::InvertCulling());
    Camera::onPostRender.Invoke(flipped);
    EXPECT_FALSE(Renderer::InvertCulling());
    Camera::onPreRender.Invoke(plain);
    EXPECT_FALSE(Renderer::InvertCulling());
    EXPECT_FALSE(plain.HasProjectionOverride());
    Camera::onPostRender.Invoke(plain);
}

TEST_F(CameraFlipperTest, HooksAreInstalledOnceHoweverOftenCamerasFlip)
{
    Camera& camera = Tracked(MakeCamera());
    CameraFlipper::Flip(camera);
    // Counted after the first flip, which may be the one that installs the hooks. Comparing with
    // this count and not with a fixed number allows for other listeners.
    const size_t hooks = Camera::onPreRender.Count();
    CameraFlipper::Flip(camera);
    CameraFlipper::LateInitialize();
    EXPECT_TRUE(CameraFlipper::IsInitialised());
    EXPECT_EQ(Camera::onPreRender.Count(), hooks);
}

TEST_F(CameraFlipperTest, GlobalCameraIsTheRigsMainCameraElseTheEnginesMain)
{
    Camera& engineMain = Tracked(MakeCamera());
    engineMain.SetMain(true);
    CameraFlipper::Flip(engineMain);
    EXPECT_TRUE(CameraFlipper::IsGlobalCameraFlipped());

    auto& rig = GameObject::Create("Rig").AddComponent<Game::GlobalCamera>();
    Camera& rigCamera = Tracked(MakeCamera({1.0f, 2.0f, 3.0f}));
    rig.SetMainCamera(&rigCamera);
    Game::GlobalCamera::SetInstance(&rig);
    // The engine's main camera is still flipped, so a false answer shows that the rig's camera has
    // taken over.
    EXPECT_FALSE(CameraFlipper::IsGlobalCameraFlipped());
    EXPECT_EQ(Game::ResolveCamera(nullptr), &rigCamera);
}

// One row of the sign table. The sign is negative when exactly one of two things holds: the
// element is inverted, or its axis follows flips and the camera is flipped. Both together cancel
// out, so flipAxis, invert and flipped all true give 1.
struct SignCase
{
    bool flipAxis;
    bool invert;
    bool flipped;
    float sign;
};

TEST(CameraFlipperGameUiRules, AxisSignTable)
{
    const SignCase cases[] = {
        {true, false, false, 1.0f},  {true, false, true, -1.0f},  {true, true, true, 1.0f},
        {true, true, false, -1.0f},  {false, false, true, 1.0f},  {false, true, true, -1.0f},
        {false, true, false, -1.0f}, {false, false, false, 1.0f},
    };
    for (const SignCase& c : cases)
        EXPECT_EQ(CameraFlipperGameUi::AxisSign(c.flipAxis, c.invert, c.flipped), c.sign)
            << "flip " << c.flipAxis << " invert " << c.invert << " flipped " << c.flipped;
}

TEST(CameraFlipperGameUiRules, MirroredAlignmentSwapsOnlyLeftAndRight)
{
    using H = HorizontalAlignment;
    const std::pair<H, H> flippedCases[] = {{H::Left, H::Right},    {H::Right, H::Left},
                                            {H::Center, H::Center}, {H::Justified, H::Justified},
                                            {H::Flush, H::Flush},   {H::Geometry, H::Geometry}};
    for (auto [original, mirrored] : flippedCases)
    {
        EXPECT_EQ(CameraFlipperGameUi::MirroredAlignment(original, true), mirrored);
        EXPECT_EQ(CameraFlipperGameUi::MirroredAlignment(original, false), original);
    }
    // A value outside the table is an error and not silently passed through.
    EXPECT_THROW((void)CameraFlipperGameUi::MirroredAlignment(static_cast<H>(17), true), std::out_of_range);
}

class CameraFlipperGameUiTest : public CameraFlipperTest
{
protected:
    // The object is inactive while its fields are set, so the component first becomes active with
    // its camera, text and inversion in place and can apply the right sign at once.
    CameraFlipperGameUi& MakeElement(Camera& camera, Text* text, bool invertX)
    {
        GameObject& object = GameObject::Create("Element");
        object.SetActive(false);
        auto& ui = object.AddComponent<CameraFlipperGameUi>();
        ui.customCamera = &camera;
        ui.text = text;
        ui.invertX = invertX;
        object.SetActive(true);
        return ui;
    }
};

TEST_F(CameraFlipperGameUiTest, InvertedElementIsPositiveWhileFlippedAndNegativeOtherwise)
{
    Camera& camera = Tracked(MakeCamera());
    CameraFlipperGameUi& ui = MakeElement(camera, nullptr, true);
    // Nothing is flipped yet, so the inversion alone makes the scale negative. The flip then
    // cancels it.
    EXPECT_LT(ui.GetTransform().LocalScale().x, 0.0f);
    CameraFlipper::Flip(camera);
    EXPECT_GT(ui.GetTransform().LocalScale().x, 0.0f);
    EXPECT_FLOAT_EQ(ui.GetTransform().LocalScale().y, 1.0f);
    CameraFlipper::Flip(camera);
    EXPECT_LT(ui.GetTransform().LocalScale().x, 0.0f);
}

TEST_F(CameraFlipperGameUiTest, ElementIgnoresOtherCameras)
{
    Camera& watched = Tracked(MakeCamera());
    Camera& other = Tracked(MakeCamera({3.0f, 3.0f, 3.0f}));
    CameraFlipperGameUi& ui = MakeElement(watched, nullptr, false);
    // The record for the other camera is posted on the bus as well, so the element has to compare
    // cameras before it reacts.
    CameraFlipper::Flip(other);
    EXPECT_GT(ui.GetTransform().LocalScale().x, 0.0f);
    CameraFlipper::Flip(watched);
    EXPECT_LT(ui.GetTransform().LocalScale().x, 0.0f);
}

TEST_F(CameraFlipperGameUiTest, LeftTextTurnsRightWhileFlippedAndLeftAgainWhenDisabled)
{
    Camera& camera = Tracked(MakeCamera());
    auto& text = GameObject::Create("Label").AddComponent<Text>();
    text.SetAlignment(TextAnchor::UpperLeft);
    CameraFlipperGameUi& ui = MakeElement(camera, &text, false);
    CameraFlipper::Flip(camera);
    EXPECT_EQ(text.Alignment(), TextAnchor::UpperRight);
    // The camera is still flipped here, so the left alignment comes back because of the disabling
    // and not because of a flip.
    ui.SetEnabled(false);
    EXPECT_EQ(text.Alignment(), TextAnchor::UpperLeft);
    // Off and then on again: the camera ends flipped, and an element still listening would have
    // turned the text right.
    CameraFlipper::Flip(camera);
    CameraFlipper::Flip(camera);
    EXPECT_EQ(text.Alignment(), TextAnchor::UpperLeft); // no longer subscribed
}

} // namespace
