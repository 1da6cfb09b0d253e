// The match (with its result panel up), the lobby, the ship editor, the name entry and the
// message popup (over the lobby) drawn
// through SDL with unsafe margins, in both orientations: every button and text of the
// screen-space interface is drawn inside the safe rectangle, and each button's face is in
// the picture where its layout puts it.
#include "Engine/Platform/Application.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/Preloading.h"
#include "Game/Frame/ScreenOptions.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ResultScreenPanel.h"
#include "Game/Presentation/GameplayEnergyPanel.h"
#include "Game/Presentation/GlobalCamera.h"
#include "Game/Presentation/ScreenAnchor.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Engine::Rect;
using Engine::Screen;

struct Case
{
    const char* name;
    const char* scene;
    int width, height;
    Engine::ScreenMargins margins; // left, top, right, bottom pixels
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

struct Pixel
{
    int r, g, b;
};

class SafeAreaScreenshotTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const Case& c = GetParam();
        // With no display, ask for the offscreen driver, as the program does for screenshots
        // (an offscreen window SDL falls back to by itself does not count as a display).
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        auto backend =
            Engine::SdlBackend::Create({"Safe area", c.width, c.height, false, false, true}, &error);
        if (!backend)
            GTEST_SKIP() << "no OpenGL context through SDL on this machine: " << error;
        m_backend = backend.get();
        m_app = std::make_unique<Engine::Application>(std::move(backend));
        ASSERT_EQ(Screen::Width(), c.width);
        Screen::SetSafeAreaMargins(c.margins);
        Game::Preloading::BeforeSceneLoad();
        // Opened the way the program opens its first scene (the editor and the popup over the
        // lobby, as the game shows them).
        const Game::FirstScene first = Game::FirstScene::Open(c.scene);
        for (int frame = 0; frame < 600 && !first.IsOpen() && !first.Failed(); ++frame)
            m_app->RunFrame();
        ASSERT_TRUE(first.IsOpen()) << c.scene;
        m_app->RunFrames(3);
    }
    void TearDown() override
    {
        m_app.reset();
        Game::GlobalCamera::SetInstance(nullptr);
        Game::ObjectTracker::Clear();
        Game::Services::Clear();
        Screen::ClearSafeArea();
        Screen::SetSize(1280, 720);
    }

    // Elements pinned to a ship or a splash follow the world, not the screen's layout.
    static bool FollowsTheWorld(const Engine::Component& c)
    {
        return c.GetComponentInParent<Game::ScreenAnchor>() != nullptr;
    }

    static bool Inside(const Rect& inner, const Rect& outer)
    {
        constexpr float slack = 0.5f; // rounding of the canvas scale
        return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
               inner.x + inner.width <= outer.x + outer.width + slack &&
               inner.y + inner.height <= outer.y + outer.height + slack;
    }

    // The pixels a graphic's vertex stream covers.
    static Rect DrawnRect(Engine::Graphic& graphic)
    {
        const Engine::VertexHelper& mesh = graphic.Mesh();
        const Engine::RectTransform& rect = *graphic.GetRectTransform();
        if (mesh.VertexCount() == 0)
            return {};
        Engine::Vector2 low{1e30f}, high{-1e30f};
        for (const Engine::UIVertex& v : mesh.Vertices())
        {
            low = glm::min(low, Engine::Vector2{v.position});
            high = glm::max(high, Engine::Vector2{v.position});
        }
        const Engine::Vector2 pivot = rect.PivotCanvasPosition();
        const float scale = rect.ScaleFactor();
        return {(pivot.x + low.x) * scale, (pivot.y + low.y) * scale, (high.x - low.x) * scale,
                (high.y - low.y) * scale};
    }

    [[nodiscard]] Pixel At(int x, int y) const
    {
        const int px = std::clamp(x, 0, m_width - 1);
        const int row = std::clamp(m_height - 1 - y, 0, m_height - 1);
        const size_t i = (static_cast<size_t>(row) * m_width + static_cast<size_t>(px)) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }

    void Draw()
    {
        m_app->RunFrame();
        m_backend->ReadPixels(m_pixels, m_width, m_height);
        ASSERT_EQ(m_width, GetParam().width);
        ASSERT_EQ(m_height, GetParam().height);
        // Kept in the build folder for a look: build/<folder>/safe_area_<orientation>.png.
        const std::string png = std::string(NAVAL_BINARY_DIR) + "/safe_area_" + GetParam().name + ".png";
        EXPECT_TRUE(m_backend->SaveScreenshot(png));
    }

    Engine::SdlBackend* m_backend = nullptr;
    std::unique_ptr<Engine::Application> m_app;
    std::vector<uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
};

TEST_P(SafeAreaScreenshotTest, ButtonsAndTextsStayInsideTheSafeRectangle)
{
    Engine::World& world = m_app->GetWorld();
    const bool match = std::string(GetParam().scene) == Game::MatchScenes::GAMEPLAY_SCENE;
    if (match)
    {
        ASSERT_NE(world.FindObjectOfType<Game::ResultScreenPanel>(), nullptr);
        Game::IEventBus* bus = Game::Services::Get<Game::IEventBus>();
        ASSERT_NE(bus, nullptr);
        bus->Post(Game::OnGameFinished{true, Game::PlayerId::LocalPlayer}); // the result panel shows
    }
    // The message popup slides its card in from below the screen.
    if (Engine::GameObject* popup = world.Find("MessagePopupCanvas"))
    {
        Engine::Transform* card = popup->GetTransform().Find("Card");
        ASSERT_NE(card, nullptr);
        const auto* rect = card->GetGameObject().GetComponent<Engine::RectTransform>();
        for (int frame = 0; frame < 1000 && rect->AnchoredPosition().y < -0.5f; ++frame)
            m_app->RunFrame();
        ASSERT_GE(rect->AnchoredPosition().y, -0.5f) << "the popup never arrived";
    }
    // The name entry shows its button once a name is long enough.
    if (auto* field = world.FindObjectOfType<Engine::InputField>())
        field->SetText("Captain Nemo");
    m_app->RunFrames(2); // the safe areas lay themselves out in the next frame
    Draw();

    const Rect safe = Screen::SafeArea();
    std::vector<Engine::Text*> texts;
    world.FindObjectsOfType(texts);
    std::vector<Engine::Button*> buttons;
    world.FindObjectsOfType(buttons);
    int checked = 0;
    for (Engine::Text* text : texts)
        if (text->IsActiveAndEnabled() && !FollowsTheWorld(*text))
        {
            // What is drawn counts, not the box: a box may be wider than its words.
            const Rect drawn = DrawnRect(*text);
            if (drawn.width <= 0.0f)
                continue;
            ++checked;
            EXPECT_TRUE(Inside(drawn, safe))
                << "text \"" << text->GetGameObject().Name() << "\" is drawn at " << drawn.x << "," << drawn.y
                << " size " << drawn.width << "x" << drawn.height << ", out of the safe area";
        }
    ASSERT_FALSE(buttons.empty());
    // Buttons under a popup's shade are dimmed: faces are compared on the topmost canvas only.
    int topmost = std::numeric_limits<int>::min();
    for (Engine::Button* button : buttons)
        topmost =
            std::max(topmost, button->GetComponent<Engine::RectTransform>()->GetRootCanvas()->SortOrder());
    for (Engine::Button* button : buttons)
    {
        ++checked;
        const auto& rect = *button->GetComponent<Engine::RectTransform>();
        const Rect r = rect.ScreenRect();
        EXPECT_TRUE(Inside(r, safe)) << "button \"" << button->GetGameObject().Name() << "\" reaches out";
        if (rect.GetRootCanvas()->SortOrder() != topmost)
            continue;
        // The face is drawn where the layout put it: its fill, a little shaded, inside its left
        // end, clear of the label and of the shine on its upper half.
        const Engine::Graphic* target = button->TargetGraphic();
        ASSERT_NE(target, nullptr);
        const Engine::Color fill = target->GetColor();
        const Pixel face =
            At(static_cast<int>(r.x + r.height * 0.5f), static_cast<int>(r.y + r.height * 0.3f));
        const auto near = [](int seen, float wanted)
        { return seen <= wanted * 255.0f + 25.0f && seen >= wanted * 255.0f * 0.7f - 25.0f; };
        EXPECT_TRUE(near(face.r, fill.r) && near(face.g, fill.g) && near(face.b, fill.b))
            << "button \"" << button->GetGameObject().Name() << "\" face " << face.r << "," << face.g << ","
            << face.b << " for a fill of " << fill.r << "," << fill.g << "," << fill.b;
    }
    EXPECT_GE(checked, 3); // a title, a button and its label at least
    if (!match)
        return;
    auto* energy = world.FindObjectOfType<Game::GameplayEnergyPanel>();
    ASSERT_NE(energy, nullptr);
    const Rect panel = energy->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(Inside(panel, safe));
    // Without the margins the panel would sit lower, in the band the margins take away.
    EXPECT_GE(panel.y, GetParam().margins.bottom);
}

// The program itself, given margins that do not fit its window: it says so, clamps them and
// still takes its screenshot.
TEST(SafeAreaProgramRun, MarginsLargerThanTheScreenAreClampedWithAWarning)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("navalbattle-safe-area-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path png = folder / "shot.png";
    const std::filesystem::path log = folder / "run.log";
    const std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " NAVAL_BINARY_DIR
        "/Game/navalbattle --scene GameplayScene --seed 1 --at 0.2 --safe-area 5000,0,0,900"
        " --data-dir " +
        (folder / "data").string() + " --screenshot " + png.string() + " >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code error;
    const bool shot = std::filesystem::is_regular_file(png, error);
    std::filesystem::remove_all(folder, error);
    if (output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no OpenGL window on this machine: " << output;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_TRUE(shot) << output;
    EXPECT_NE(output.find("--safe-area 5000,0,0,900 does not fit the 1280x720 screen; the margins used are "
                          "640,0,0,360"),
              std::string::npos)
        << output;
}

INSTANTIATE_TEST_SUITE_P(
    BothOrientations, SafeAreaScreenshotTest,
    ::testing::Values(Case{"MatchLandscape", "GameplayScene", 1280, 720, {90, 30, 40, 70}},
                      Case{"MatchPortrait", "GameplayScene", 720, 1280, {0, 110, 0, 80}},
                      Case{"LobbyLandscape", "LobbyScene", 1280, 720, {90, 30, 40, 70}},
                      Case{"LobbyPortrait", "LobbyScene", 720, 1280, {0, 110, 0, 80}},
                      Case{"EditorLandscape", "ShipEditorScene", 1280, 720, {90, 30, 40, 70}},
                      Case{"EditorPortrait", "ShipEditorScene", 720, 1280, {0, 110, 0, 80}},
                      Case{"NameLandscape", "NameInputScene", 1280, 720, {90, 30, 40, 70}},
                      Case{"NamePortrait", "NameInputScene", 720, 1280, {0, 110, 0, 80}},
                      Case{"PopupLandscape", "MessagePopup", 1280, 720, {90, 30, 40, 70}},
                      Case{"PopupPortrait", "MessagePopup", 720, 1280, {0, 110, 0, 80}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
