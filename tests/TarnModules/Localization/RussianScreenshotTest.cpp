// The game's texts in Russian, drawn through SDL and the GL renderer from the shipped files
// and font: every label shows ink, and no letter is drawn as the font's missing-glyph box.
#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Scenes/Resources.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/Identifiers.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/LocalizedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace TarnModules::Localization;

// The same size goes to the window, to Screen and into the pixel index in InkIn, so Draw() asserts
// that the frame read back has exactly these dimensions.
constexpr int W = 960;
constexpr int H = 540;
const std::filesystem::path SHIPPED = std::filesystem::path(NAVAL_SOURCE_DIR) / "resources";

// The alpha of a glyph's bitmap in the atlas, row by row.
std::vector<uint8_t> GlyphBitmap(const Engine::CanvasTexture& atlas, const Engine::GlyphInfo& glyph)
{
    // uv holds fractions of the atlas, so multiplying by its size gives the pixel position.
    // Rounding absorbs float error; plain truncation could start one pixel too early.
    const int x0 = static_cast<int>(std::lround(glyph.uv.x * atlas.Width()));
    const int y0 = static_cast<int>(std::lround(glyph.uv.y * atlas.Height()));
    const int w = static_cast<int>(glyph.size.x);
    const int h = static_cast<int>(glyph.size.y);
    // The result holds coverage bytes alone and not the glyph's width or height. A glyph with no
    // pixels gives an empty vector, which the callers have to tell apart from a real bitmap.
    std::vector<uint8_t> alpha;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            alpha.push_back(static_cast<uint8_t>(atlas.GetPixel(x, y) >> 24));
    return alpha;
}

// Sets up a GL window over the shipped resources with Russian chosen. A test adds its labels,
// calls Draw() once to fill the pixel buffer, and then asks InkIn() about parts of it.
class RussianScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A screenshot needs no display: without one, ask SDL for its offscreen driver.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Without a GL context the test is skipped rather than failed. GoogleTest still calls
        // TearDown() after a skip, so the cleanup has to cope with members that were never set.
        std::string error;
        auto backend = Engine::SdlBackend::Create({"Russian texts", W, H, false, false, true}, &error);
        if (!backend)
            GTEST_SKIP() << "no OpenGL context through SDL on this machine: " << error;
        // The raw pointer is taken before the move, since the application owns the backend
        // afterwards. It stays valid until m_app is reset.
        m_backend = backend.get();
        m_app = std::make_unique<Engine::Application>(std::move(backend));
        // Saved after the skip above, so an empty path in TearDown() means the root was never
        // changed.
        m_previousResources = Engine::Resources::Root();
        Engine::Resources::SetRoot(SHIPPED);
        Engine::Font::SetResourcesRoot(SHIPPED);
        // Stored preferences and a module left running by an earlier test are cleared first, so
        // the language chosen below does not depend on test order.
        Engine::PlayerPrefs::DeleteAll();
        Localization::Shutdown();
        ASSERT_TRUE(Localization::SetLanguage("Russian", false));
    }
    void TearDown() override
    {
        // These point at components the fixture does not own, so they are dropped before the
        // application goes.
        m_labels.clear();
        m_app.reset();
        Localization::Shutdown();
        if (!m_previousResources.empty())
            Engine::Resources::SetRoot(m_previousResources);
    }

    // Adds one centred line of text whose words come from the localization module. The y argument
    // counts down from the top edge of the canvas, and the label is also remembered in m_labels in
    // the order of the calls.
    Engine::Text& AddLabel(Engine::GameObject& canvas, std::string_view identifier, float y, float size)
    {
        Engine::GameObject& object =
            Engine::GameObject::Create(std::string(identifier), &canvas.GetTransform());
        // Both anchors sit at the middle of the top edge, so a negative y moves the box down. For
        // size 48 the box is 920 wide and 124.8 high.
        object.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -y},
                                                              {W - 40.0f, size * 2.6f});
        auto& text = object.AddComponent<Engine::Text>();
        text.SetFontSize(size);
        text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        text.SetAlignment(Engine::TextAnchor::MiddleCenter);
        // The text is never set directly: LocalizedText fills it from the identifier, so the test
        // covers the path from translation file to screen.
        object.AddComponent<LocalizedText>().SetIdentifier(std::string(identifier));
        m_labels.push_back(&text);
        return text;
    }

    // Runs one frame of 0.02 seconds and copies the result into m_pixels. Labels and variables
    // have to be in place before the call, and InkIn() has nothing to read until it has run.
    void Draw()
    {
        m_backend->PollEvents(m_app->GetWorld());
        m_app->GetWorld().Tick(0.02);
        int w = 0, h = 0;
        m_backend->ReadPixels(m_pixels, w, h);
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    // Bright pixels (the white text over the dark backdrop) inside a rectangle, origin bottom left.
    [[nodiscard]] int InkIn(const Engine::Rect& rect) const
    {
        // The rectangle is clipped to the screen, so a label reaching past an edge cannot index
        // outside m_pixels.
        int ink = 0;
        for (int y = std::max(0, static_cast<int>(rect.y));
             y < std::min(H, static_cast<int>(rect.y + rect.height)); ++y)
            for (int x = std::max(0, static_cast<int>(rect.x));
                 x < std::min(W, static_cast<int>(rect.x + rect.width)); ++x)
            {
                // The buffer stores the top row first with four bytes a pixel, while y counts up
                // from the bottom. The pixel at (0, 0) is therefore in row 539 and starts at byte
                // 539 * 960 * 4 = 2069760.
                const size_t i = (static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x)) * 4;
                // All three channels must be bright. The backdrop's strongest channel is blue at
                // 0.2, far below the limit, and faint edge pixels of a letter are not counted
                // either.
                ink += m_pixels[i] > 160 && m_pixels[i + 1] > 160 && m_pixels[i + 2] > 160 ? 1 : 0;
            }
        return ink;
    }

    // Not owned: m_app holds the backend.
    Engine::SdlBackend* m_backend = nullptr;
    std::unique_ptr<Engine::Application> m_app;
    std::filesystem::path m_previousResources;
    std::vector<Engine::Text*> m_labels;
    // Four bytes a pixel, top row first, as of the last Draw().
    std::vector<uint8_t> m_pixels;
};

TEST_F(RussianScreenshotTest, EveryLetterIsDrawnWithItsOwnGlyph)
{
    Engine::Screen::SetSize(W, H);
    Engine::GameObject& canvas = Engine::GameObject::Create("Canvas");
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::Canvas>();
    // InkIn() counts bright pixels, so the white text needs a dark surface behind it.
    Engine::GameObject& backdrop = Engine::GameObject::Create("Backdrop", &canvas.GetTransform());
    backdrop.AddComponent<Engine::RectTransform>().Stretch();
    backdrop.AddComponent<Engine::Image>().SetColor({0.05f, 0.1f, 0.2f, 1.0f});

    // The level and ship texts contain variables; these values produce the \"3\" and \"2\"
    // expected below.
    Localization::SetVariable("level", "3");
    Localization::SetVariable("ship", "2");
    // The order matters: the checks after the drawing pick labels 0, 4 and 5 by position.
    const std::vector<std::pair<std::string_view, float>> shown{
        {Identifiers::QX_VICTORY, 48.0f},           {Identifiers::QX_NOT_ENOUGH_ENERGY, 30.0f},
        {Identifiers::QX_RESTART, 28.0f},           {Identifiers::QX_EDIT_SHIP, 28.0f},
        {Identifiers::QX_LEVEL_X, 28.0f},           {Identifiers::QX_SHIP_NUMBER, 28.0f},
        {Identifiers::QX_NAME_INPUT_PROPMT, 24.0f}, {Identifiers::QX_LOADING, 24.0f},
        {Identifiers::QX_RATE_ME_TITLE, 24.0f},     {Identifiers::QX_LEADERBOARD_EMPTY, 18.0f},
    };
    float y = 10.0f;
    for (const auto& [identifier, size] : shown)
    {
        AddLabel(canvas, identifier, y, size);
        // Larger text gets a taller row: the first label is at 10, the second at 10 + 72 + 6 = 88,
        // the third at 88 + 45 + 6 = 139. The last one starts at 457, inside the 540 pixels.
        y += size * 1.5f + 6.0f;
    }
    Draw();
    const std::filesystem::path png =
        std::filesystem::path(NAVAL_BINARY_DIR) / "test-screenshots" / "RussianTexts.png";
    std::filesystem::create_directories(png.parent_path());
    EXPECT_TRUE(m_backend->SaveScreenshot(png.string()));

    // Fixed expected words show that Russian was really loaded; the ink and glyph checks below
    // would also pass for text in another language.
    EXPECT_EQ(m_labels[0]->GetText(), "Победа!");
    EXPECT_EQ(m_labels[4]->GetText(), "Уровень 3");
    EXPECT_EQ(m_labels[5]->GetText(), "Корабль 2");
    for (Engine::Text* label : m_labels)
    {
        const std::string& text = label->GetText();
        EXPECT_GT(InkIn(label->GetComponent<Engine::RectTransform>()->ScreenRect()), 20) << text;
        // The box is drawn anew for each font size, so the reference must come from the atlas of
        // the label's own size or the bitmaps could differ by scale alone.
        Engine::FontAtlas& atlas = label->GetFont()->Atlas(static_cast<int>(std::lround(label->FontSize())));
        // U+E000 is a private-use code point, asked for here to make the atlas answer with its
        // missing-glyph box.
        const std::vector<uint8_t> box = GlyphBitmap(*atlas.Texture(), atlas.Glyph(U'\uE000'));
        // An empty reference would differ from any letter with ink, and the comparison below would
        // then pass without proving anything.
        ASSERT_FALSE(box.empty()) << "the font's missing-glyph box has no pixels to compare with";
        for (const Engine::TextItem& item : label->Layout().items)
        {
            // Items without width take up no room in the line, so there is no drawn letter to
            // compare.
            if (item.rect.width <= 0.0f)
                continue;
            const Engine::GlyphInfo& glyph = atlas.Glyph(item.codePoint);
            EXPECT_NE(GlyphBitmap(*atlas.Texture(), glyph), box)
                << "U+" << std::hex << static_cast<uint32_t>(item.codePoint) << " is drawn as a box in \""
                << text << "\"";
        }
    }
}

// The check above can fail: a letter the font lacks is the box.
TEST_F(RussianScreenshotTest, ALetterTheFontLacksIsTheBox)
{
    const std::shared_ptr<Engine::Font> font = Engine::Font::Default();
    ASSERT_NE(font, nullptr);
    // One of the sizes the labels above use.
    Engine::FontAtlas& atlas = font->Atlas(28);
    const std::vector<uint8_t> box = GlyphBitmap(*atlas.Texture(), atlas.Glyph(U'\uE000'));
    EXPECT_EQ(GlyphBitmap(*atlas.Texture(), atlas.Glyph(U'\U0001F6A2')), box); // no ship emoji in DejaVu Sans
    // A Cyrillic letter the font does have must differ from the box, so the comparison is shown to
    // give both answers.
    EXPECT_NE(GlyphBitmap(*atlas.Texture(), atlas.Glyph(U'Ж')), box);
}

} // namespace
