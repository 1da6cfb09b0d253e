// Runs the game in a real X window under xvfb-run, takes a screenshot through the program's
// own option, and checks the picture against where the match's camera puts things.
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/Preloading.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/ShipDock.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

struct Picture
{
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    // Rows top to bottom, as the PNG stores them; `y` is counted from the bottom like screen points.
    [[nodiscard]] Engine::Color At(int x, int y) const
    {
        const unsigned char* p = pixels.get() + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }
};

// The end of a run's output, for the failure message.
std::string ReadLog(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
    }
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

bool HasXvfbRun()
{
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Where the shipped match scene's camera shows a few things, worked out headless.
class MatchLayoutOnScreen : public Testing::WorldTest
{
protected:
    MatchLayoutOnScreen()
    {
        Engine::Screen::SetSize(1280, 720);
        Game::Preloading::BeforeSceneLoad();
        (void)Engine::SceneManager::Instance().LoadSceneAsync(Game::MatchScenes::GAMEPLAY_SCENE);
        RunFrames(2);
    }
    ~MatchLayoutOnScreen() override { Game::Services::Clear(); }
};

TEST_F(MatchLayoutOnScreen, WindowScreenshotShowsSeaBombAndDockWhereTheCameraPutsThem)
{
    if (!HasXvfbRun())
        GTEST_SKIP() << "xvfb-run is not installed";
    Engine::Camera* camera = Engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    auto* bomb = World().FindObjectOfType<Game::Bomb>();
    auto* docks = World().FindObjectOfType<Game::ShipDock>();
    ASSERT_NE(bomb, nullptr);
    ASSERT_NE(docks, nullptr);
    const Engine::Vector3 bombOnScreen = camera->WorldToScreenPoint(bomb->GetTransform().Position());
    Engine::Vector3 dockOnScreen{0.0f};
    std::vector<Game::ShipDock*> allDocks;
    World().FindObjectsOfType(allDocks);
    // The docked ship of the local player's dock nearest the camera (the largest on screen).
    float nearestDepth = 1e9f;
    for (Game::ShipDock* dock : allDocks)
        if (dock->GetTransform().Position().z < 0.0f)
            for (const auto& slot : dock->dockSlots)
                if (slot)
                {
                    // The hull's side that faces the camera, below the deck.
                    Engine::Vector3 towardCamera = camera->GetTransform().Position() - slot->Position();
                    towardCamera.y = 0.0f;
                    const Engine::Vector3 side = slot->Position() + glm::normalize(towardCamera) * 0.6f;
                    const Engine::Vector3 p = camera->WorldToScreenPoint(side);
                    if (p.z < nearestDepth)
                        nearestDepth = p.z, dockOnScreen = p;
                }

    const std::filesystem::path png = std::filesystem::temp_directory_path() /
                                      ("navalbattle-window-" + std::to_string(::getpid()) + ".png");
    // A data folder of its own: not the user's, and not shared with other runs of the game.
    const std::filesystem::path data = png.string() + ".data";
    const std::string command =
        std::string("SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 "
                    "1280x720x24' " NAVAL_BINARY_DIR "/Game/navalbattle --scene ") +
        Game::MatchScenes::GAMEPLAY_SCENE + " --seed 1 --at 0.5 --data-dir " + data.string() +
        " --screenshot " + png.string() + " >" + png.string() + ".log 2>&1";
    // Xvfb started by xvfb-run on a loaded machine is sometimes not there yet when the game
    // connects ("x11 not available"): that is the tool's start, not the game's, so try again.
    int status = 0;
    std::string log;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        status = std::system(command.c_str());
        log = ReadLog(png.string() + ".log");
        if (status == 0 || log.find("x11 not available") == std::string::npos)
            break;
    }
    std::filesystem::remove(png.string() + ".log");
    std::filesystem::remove_all(data);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << log;

    Picture picture;
    int channels = 0;
    picture.pixels.reset(stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3));
    ASSERT_TRUE(picture.pixels) << "unreadable " << png;
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);

    // Sea fills the middle band: blue above red, whatever the waves do.
    int sea = 0, samples = 0;
    for (int x = 100; x < 1180; x += 40)
        for (int y = 200; y < 420; y += 40, ++samples)
        {
            const Engine::Color c = picture.At(x, y);
            sea += c.b > c.r + 0.2f ? 1 : 0;
        }
    EXPECT_GT(sea, samples * 8 / 10) << "sea pixels " << sea << " of " << samples;

    // The yellow bomb and a docked ship at their projected points (a few pixels around).
    auto near = [&](const Engine::Vector3& point, auto&& test)
    {
        for (int dy = -6; dy <= 6; dy += 2)
            for (int dx = -6; dx <= 6; dx += 2)
                if (test(picture.At(static_cast<int>(point.x) + dx, static_cast<int>(point.y) + dy)))
                    return true;
        return false;
    };
    EXPECT_TRUE(near(bombOnScreen, [](Engine::Color c) { return c.r > 0.6f && c.g > 0.45f && c.b < 0.35f; }))
        << "no bomb yellow near " << bombOnScreen.x << "," << bombOnScreen.y;
    // Grey: the match starts with less energy than any docked ship costs. Grey is a colour
    // without hue (the player's blue, the sea and the sky all have one), neither black nor
    // the white of a label, and it covers much of the ship's spot, not one stray pixel.
    int grey = 0, spots = 0;
    for (int dy = -6; dy <= 6; dy += 2)
        for (int dx = -6; dx <= 6; dx += 2, ++spots)
        {
            const Engine::Color c =
                picture.At(static_cast<int>(dockOnScreen.x) + dx, static_cast<int>(dockOnScreen.y) + dy);
            const float high = std::max({c.r, c.g, c.b});
            const float low = std::min({c.r, c.g, c.b});
            grey += high - low < 0.12f && low > 0.1f && high < 0.95f ? 1 : 0;
        }
    EXPECT_GE(grey, spots / 3) << grey << " of " << spots << " grey pixels near the docked ship at "
                               << dockOnScreen.x << "," << dockOnScreen.y;
    std::filesystem::remove(png);
}

} // namespace
