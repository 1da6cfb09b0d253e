// Renders a small dressed scene through SDL and the GL renderer and checks the picture: not
// blank, sea below the horizon, each ship's side colour where the camera projects the ship.
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/ChangedColors.h"
#include "Game/Match/Health.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Presentation/CameraRig.h"
#include "Game/Presentation/GlobalCamera.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
namespace Visuals = Game::Visuals;

namespace
{

// The backend is opened at this size and Draw insists on it, because At works out its indices from
// W and H and not from the picture that was read back.
constexpr int W = 320;
constexpr int H = 240;

struct Pixel
{
    int r, g, b;
};

class MatchVisualsScreenshotTest : public ::testing::Test
{
protected:
    // After a skip the test body does not run but TearDown still does, so TearDown has to cope
    // with an m_app that was never made.
    void SetUp() override
    {
        std::string error;
        auto backend = SdlBackend::Create({"Match visuals", W, H, false, false, true}, &error);
        if (!backend)
            GTEST_SKIP() << "no OpenGL context through SDL on this machine: " << error;
        // The plain pointer is taken before the move. From then on the backend belongs to the
        // application, so m_backend may be used only while m_app lives.
        m_backend = backend.get();
        m_app = std::make_unique<Application>(std::move(backend));
        Game::GlobalCamera::SetInstance(nullptr);
    }
    void TearDown() override
    {
        // The application goes first, so that its objects go while the tracker and the services
        // are still there. After a skip m_app is null and the reset does nothing.
        m_app.reset();
        Game::GlobalCamera::SetInstance(nullptr);
        Game::ObjectTracker::Clear();
        Game::Services::Clear();
        Screen::SetSize(1280, 720);
    }

    // Builds a hull with its collider, health and side at `position`, and turns the bot's ship by
    // 180 degrees so that the two sides face opposite ways. The reference stays valid as long as
    // the world keeps the object.
    GameObject& MakeShip(int32_t side, const Vector3& position)
    {
        GameObject* made = nullptr;
        m_app->GetWorld().BuildGroup(
            [&]
            {
                GameObject& root = GameObject::Create("Ship");
                root.GetTransform().SetPosition(position);
                if (side == Game::PlayerId::Bot)
                    root.GetTransform().SetRotation(EulerDegrees(0.0f, 180.0f, 0.0f));
                root.AddComponent<BoxCollider>(Vector3(1.5f, 0.6f, 2.8f));
                root.AddComponent<Game::Health>(100.0f);
                root.AddComponent<Game::PlayerId>(side);
                root.AddComponent<Game::Ship>();
                Visuals::DressHull(root);
                made = &root;
            });
        // The side colour is asked for last, when PlayerId and the dressed hull are already in
        // place on the object.
        made->GetComponent<Game::Ship>()->ShipColors()->ShowPlayerColor();
        return *made;
    }

    // Advances the world by one step of 0.02 seconds and copies the picture into m_pixels. At and
    // CountAround read that copy, so they need a Draw before them and do not see later changes of
    // the scene.
    void Draw()
    {
        m_backend->PollEvents(m_app->GetWorld());
        m_app->GetWorld().Tick(0.02);
        int w = 0, h = 0;
        m_backend->ReadPixels(m_pixels, w, h);
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    // By engine screen coordinates (origin bottom left); the read-back runs top down.
    [[nodiscard]] Pixel At(int x, int y) const
    {
        // Points off the picture are moved to its nearest edge pixel, so a square around a ship
        // near the border stays within the buffer. A pixel takes four bytes, of which the fourth
        // is not used: for (10, 0) the row is 239 and the index (239 * 320 + 10) * 4 = 305960.
        const int px = std::clamp(x, 0, W - 1);
        const int row = std::clamp(H - 1 - y, 0, H - 1);
        const size_t i = (static_cast<size_t>(row) * W + static_cast<size_t>(px)) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    // How many pixels in a square around the point satisfy `test`.
    template <class Test> int CountAround(const Vector3& screen, int radius, Test test) const
    {
        // The square has 2 * radius + 1 pixels a side, so a radius of 6 looks at 13 * 13 = 169
        // pixels. The point's fractions are cut off.
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                n += test(At(static_cast<int>(screen.x) + dx, static_cast<int>(screen.y) + dy)) ? 1 : 0;
        return n;
    }

    // The tests compare channels with each other, which leaves room for light and shade. Sea and
    // player overlap: (30, 90, 140) passes both, while (30, 120, 135) is sea only, as its blue is
    // not more than 20 above its green. IsEnemy cannot overlap with either, since it needs red
    // above blue.
    static bool IsSea(Pixel p) { return p.b > p.r + 40 && p.b > 90 && p.r < 120; }
    static bool IsPlayer(Pixel p) { return p.b > p.r + 50 && p.b > p.g + 20 && p.r < 110; }
    static bool IsEnemy(Pixel p) { return p.r > p.b + 60 && p.r > p.g + 60; }

    SdlBackend* m_backend = nullptr;
    std::unique_ptr<Application> m_app;
    std::vector<uint8_t> m_pixels;
};

TEST_F(MatchVisualsScreenshotTest, DressedSceneShowsSeaAndBothSides)
{
    // Templates are registered before anything loads them: the rig is loaded by its name just
    // below.
    Visuals::RegisterTemplates();
    Game::CameraRig::Register();
    GameObject& rigObject = Instantiate(Templates::Load(Game::CameraRig::GLOBAL_CAMERA));
    Camera* camera = rigObject.GetComponent<Game::GlobalCamera>()->mainCamera();
    ASSERT_NE(camera, nullptr);
    Visuals::AddSea(8.0f, 15.0f);
    GameObject& player = MakeShip(Game::PlayerId::LocalPlayer, {-2.5f, 0.2f, -6.0f});
    GameObject& enemy = MakeShip(Game::PlayerId::Bot, {2.5f, 0.2f, 2.0f});
    Draw();

    const std::filesystem::path png = std::filesystem::path(NAVAL_BINARY_DIR) / "match_visuals.png";
    ASSERT_TRUE(m_backend->SaveScreenshot(png.string()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    // Not blank: the picture holds many distinct colours.
    std::vector<int> buckets(512, 0);
    // The top three bits of each channel make a number from 0 to 511, so close shades share a
    // bucket: (200, 100, 50) gives 6, 3 and 1, which is 384 + 24 + 1 = 409.
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4)
        ++buckets[static_cast<size_t>((m_pixels[i] >> 5) << 6 | (m_pixels[i + 1] >> 5) << 3 |
                                      (m_pixels[i + 2] >> 5))];
    // A bucket counts from 21 pixels on, so a few stray ones do not pass for a colour. A picture
    // of one flat colour would fill a single bucket.
    EXPECT_GE(std::count_if(buckets.begin(), buckets.end(), [](int n) { return n > 20; }), 4);

    // The lower third is sea.
    int sea = 0;
    int total = 0;
    // Every second pixel both ways is enough: 40 rows of 160 make 6400 samples, of which more than
    // 3200 must be sea. Rows count from the bottom.
    for (int y = 0; y < H / 3; y += 2)
        for (int x = 0; x < W; x += 2, ++total)
            sea += IsSea(At(x, y)) ? 1 : 0;
    EXPECT_GT(sea, total / 2) << sea << " of " << total;

    const Vector3 playerOnScreen = camera->WorldToScreenPoint(player.GetTransform().Position());
    const Vector3 enemyOnScreen = camera->WorldToScreenPoint(enemy.GetTransform().Position());
    // A depth above zero puts the ship in front of the camera. Without that, x and y would not
    // mark its place in the picture.
    ASSERT_GT(playerOnScreen.z, 0.0f);
    ASSERT_GT(enemyOnScreen.z, 0.0f);
    EXPECT_GT(CountAround(playerOnScreen, 6, IsPlayer), 10);
    EXPECT_GT(CountAround(enemyOnScreen, 6, IsEnemy), 10);
    // The sea is blue as well, so only red can tell the sides apart.
    EXPECT_EQ(CountAround(playerOnScreen, 6, IsEnemy), 0);
}

} // namespace
