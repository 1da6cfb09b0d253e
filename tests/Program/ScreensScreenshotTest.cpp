// Takes screenshots of the screens with the program's own options (--scene, --screenshot,
// --at, --size) on the offscreen video driver, and checks each picture where a headless copy
// of the same screen says the camera and the interface put things: the buttons' colours on
// the buttons, ships and attachment tiles (not sea) where they are projected.
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Content/ScreenScenes.h"
#include "Game/Frame/Preloading.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Presentation/ScreenLooks.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/Scenes.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Compares a screenshot written by a separate run of the program with a headless copy of the same
// screen built in this process. The fixture sets the data root and screen size, the test builds
// the screen and lets it run a few frames, and Take then launches the program at that same size.
// Button rectangles and world positions from the headless copy serve directly as pixel positions
// in the picture, so both sides must agree on the size. Sea is judged against a sample from the
// same picture, not a fixed colour.
struct Picture
{
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    // `y` from the bottom, like screen points.
    [[nodiscard]] Engine::Color At(Engine::Vector2 p) const
    {
        // Points outside the picture read the nearest edge pixel instead of memory beyond the
        // buffer.
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, height - 1);
        // The decoded rows run from the top, so `y` is flipped: in a 1280x720 picture the point
        // (4, 86.4) becomes x 4, y 86, row 633, and the byte offset (633 * 1280 + 4) * 3.
        const unsigned char* c = pixels.get() + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
    }
};

bool Near(const Engine::Color& a, const Engine::Color& b, float tolerance = 0.12f)
{
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

struct Shot
{
    // Goes to the program as --scene and also picks the branch of the test body, so it must match
    // a scene name exactly.
    const char* scene;
    int width;
    int height;
};

class ScreensScreenshotTest : public Testing::WorldTest, public ::testing::WithParamInterface<Shot>
{
protected:
    ScreensScreenshotTest()
    {
        // Root and size are set before BeforeSceneLoad, so whatever it loads already sees this
        // test's folder and size.
        Engine::DataFolder::SetRoot(m_folder.Path());
        Engine::Screen::SetSize(GetParam().width, GetParam().height);
        Game::Preloading::BeforeSceneLoad();
    }
    ~ScreensScreenshotTest() override
    {
        // These settings are process-wide and would leak into later tests. The root is moved away
        // here, before m_folder's own destructor deletes the folder.
        Game::Services::Clear();
        Engine::Screen::SetSize(1280, 720);
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }

    Picture Take()
    {
        const Shot& shot = GetParam();
        const std::filesystem::path png = m_folder.Path() / "shot.png";
        // The run gets its own data folder, apart from the root this process uses; the editor test
        // later looks there for the stored fleet.
        const std::string command =
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " NAVAL_BINARY_DIR "/Game/navalbattle --scene " +
            std::string(shot.scene) + " --screenshot " + png.string() + " --at 1.5 --size " +
            std::to_string(shot.width) + "x" + std::to_string(shot.height) + " --data-dir " +
            (m_folder.Path() / "run").string() + " >/dev/null 2>&1";
        std::filesystem::create_directories(m_folder.Path() / "run");
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Picture picture;
        int channels = 0;
        // Asking for 3 channels makes stb convert a PNG with alpha too, which the three-byte step
        // in At relies on.
        picture.pixels.reset(stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3));
        return picture;
    }

    // A point of a button's face clear of its caption: a tenth in from its left end.
    static Engine::Vector2 Face(const char* element)
    {
        Engine::GameObject* object = Engine::World::Current().Find(element);
        EXPECT_NE(object, nullptr) << element;
        // A missing element fails the test above and yields an empty rectangle, not a null
        // dereference. A button at (100, 40) sized 200x50 gives the point (124, 65).
        const Engine::Rect r =
            object ? object->GetComponent<Engine::RectTransform>()->ScreenRect() : Engine::Rect{};
        return {r.x + 0.12f * r.width, r.y + 0.5f * r.height};
    }
    // The sea's colour is read near the picture's lower left corner, open water on every screen.
    static bool IsSea(const Picture& picture, const Engine::Color& c)
    {
        const Engine::Color sea = picture.At({4.0f, 0.12f * static_cast<float>(picture.height)});
        return Near(c, sea, 0.15f);
    }
    // Of a few points around a hull's middle, how many show something other than sea.
    static int NotSea(const Picture& picture, const Engine::Vector3& centre)
    {
        // The three points lie along z, slightly above the centre. Callers ask for at least 2, so
        // one may still show sea.
        int count = 0;
        for (const Engine::Vector3 offset :
             {Engine::Vector3(0.0f, 0.15f, 0.0f), Engine::Vector3(0.0f, 0.15f, 0.3f),
              Engine::Vector3(0.0f, 0.15f, -0.3f)})
            count += IsSea(picture, picture.At(Projected(centre + offset))) ? 0 : 1;
        return count;
    }
    static Engine::Vector2 Projected(const Engine::Vector3& world)
    {
        // Needs the screen to be built already, since the main camera is the one that screen set
        // up.
        const Engine::Vector3 p = Engine::Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    Testing::ScopedTempFolder m_folder;
};

TEST_P(ScreensScreenshotTest, PictureShowsThingsWhereTheCameraAndTheInterfacePutThem)
{
    if (std::string(GetParam().scene) == Game::LobbySceneController::SCENE_NAME)
    {
        Game::ScreenScenes::LobbyObjects lobby;
        World().BuildGroup([&] { lobby = Game::ScreenScenes::BuildLobby(); });
        RunFrames(2);
        const Picture picture = Take();
        // The size is checked first because At clamps: a picture of another size would still
        // return colours, only from the wrong places.
        ASSERT_EQ(picture.width, GetParam().width);
        ASSERT_EQ(picture.height, GetParam().height);
        EXPECT_TRUE(
            Near(picture.At(Face(Game::ScreenScenes::PLAY_BUTTON)), Game::ScreenLooks::Palette::Gold, 0.25f));
        for (const auto& ship : lobby.dock->Ships())
            EXPECT_GE(NotSea(picture, ship->GetTransform().Position()), 2)
                << "a ship where the camera puts it";
        return;
    }
    auto settings = std::make_shared<Game::ShipEditorSceneSettings>();
    settings->shipDef = Game::Services::Get<Game::ShipsRegistry>()->GetPlayerShip(0);
    Game::Scenes::SwitchTo<Game::ShipEditorSceneController, Game::ShipEditorSceneSettings>(settings);
    RunFrames(3);
    auto* editor = World().FindObjectOfType<Game::ShipEditorSceneController>();
    // The checks below dereference the editor, so the test stops here without one.
    ASSERT_NE(editor, nullptr);
    const Picture picture = Take();
    EXPECT_TRUE(
        Near(picture.At(Face(Game::ScreenScenes::BACK_BUTTON)), Game::ScreenLooks::Palette::Pink, 0.25f));
    EXPECT_GE(NotSea(picture, editor->m_ship->GetTransform().Position()), 2)
        << "the ship where the camera puts it";
    // Each tile is sampled at a single point, shifted from its position along x and z and slightly
    // raised.
    for (const Engine::Transform* tile : editor->m_selectableAttachmentContainer->Children())
        EXPECT_FALSE(
            IsSea(picture, picture.At(Projected(tile->Position() + Engine::Vector3(0.3f, 0.05f, 0.3f)))))
            << "an attachment tile where the camera puts it";
    // The picture drags a part off a copy of the ship: the stored fleet is as the run found it.
    const std::filesystem::path stored = m_folder.Path() / "run" / "ships" / "0.json";
    // The file is there only if the run stored the ship; without it there is nothing to compare.
    // Only the number of attachments is compared, not their kinds or places.
    if (std::filesystem::exists(stored))
    {
        std::ifstream file(stored);
        const nlohmann::json json = nlohmann::json::parse(file);
        EXPECT_EQ(json.at("attachments").size(), settings->shipDef->attachments.size()) << json.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensScreenshotTest,
                         ::testing::Values(Shot{"LobbyScene", 1280, 720}, Shot{"LobbyScene", 720, 1280},
                                           Shot{"ShipEditorScene", 1280, 720},
                                           Shot{"ShipEditorScene", 720, 1280}),
                         [](const auto& info)
                         {
                             // Gives names such as LobbyScene_1280x720; GoogleTest needs them
                             // unique and made of letters, digits and underscores.
                             return std::string(info.param.scene) + "_" + std::to_string(info.param.width) +
                                    "x" + std::to_string(info.param.height);
                         });

} // namespace
