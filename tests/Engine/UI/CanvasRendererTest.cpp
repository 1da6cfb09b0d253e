#include "Engine/UI/CanvasRenderer.h"

#include "Engine/Platform/SdlBackend.h"
#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

class CanvasRendererTest : public Testing::UiTest
{
protected:
    CanvasRendererTest() { Screen::SetSize(64, 64); }

    // A hidden 64×64 window whose GL context the renderer draws into.
    static std::unique_ptr<SdlBackend> HiddenWindow(std::string& error)
    {
        SdlBackendOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        return SdlBackend::Create(options, &error);
    }
};

TEST_F(CanvasRendererTest, HeadlessFrameDrawsNothingAndStillLaysOut)
{
    Canvas& canvas = MakeCanvas();
    MakeElement(canvas, {0, 0, 32, 32}).AddComponent<Image>();
    RunFrames();
    ASSERT_NE(nullptr, World().FindSystem<CanvasRenderer>());
    EXPECT_EQ(0, World().FindSystem<CanvasRenderer>()->DrawCallsLastFrame());
}

// Draws into an offscreen GL context when the machine offers one (SDL's offscreen driver).
TEST_F(CanvasRendererTest, CanvasesAreDrawnInSortOrderWithFewDrawCalls)
{
    // Through the platform backend, which keeps the GL driver loaded for the whole process.
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    {
        Canvas& top = MakeCanvas(1, "Top");
        Canvas& bottom = MakeCanvas(0, "Bottom"); // created later, drawn first
        auto& red = MakeElement(top, {0, 0, 32, 64}, "Red").AddComponent<Image>();
        red.SetColor({1, 0, 0, 1});
        auto& blue = MakeElement(bottom, {0, 0, 64, 64}, "Blue").AddComponent<Image>();
        blue.SetColor({0, 0, 1, 1});
        auto& half = MakeElement(bottom, {32, 32, 32, 32}, "Half").AddComponent<Image>();
        half.SetColor({0, 1, 0, 0.5f}); // blended over the blue

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        RunFrames();
        const auto* renderer = World().FindSystem<CanvasRenderer>();
        EXPECT_EQ(1, renderer->DrawCallsLastFrame()); // one texture (white) for all three

        auto pixel = [](int x, int y)
        {
            uint8_t p[4] = {};
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        EXPECT_EQ((std::array<int, 3>{255, 0, 0}), pixel(10, 10)); // the top canvas over the bottom one
        EXPECT_EQ((std::array<int, 3>{0, 0, 255}), pixel(48, 10));
        const auto blended = pixel(48, 48);
        EXPECT_NEAR(0, blended[0], 2);
        EXPECT_NEAR(128, blended[1], 3);
        EXPECT_NEAR(127, blended[2], 3);
    }
    World().DestroyImmediate(*World().Find("Top"));
    World().DestroyImmediate(*World().Find("Bottom"));
}

// A wholly see-through graphic (a clear surface that only catches the pointer) draws nothing:
// it leaves the pixels as they were and does not cut the batch of the textured images around it;
// one barely seen still draws.
TEST_F(CanvasRendererTest, SeeThroughGraphicsAreLeftOutOfTheBatches)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    const struct
    {
        float alpha;
        int drawCalls;
    } cases[] = {{0.0f, 1}, {0.02f, 3}};
    auto green = std::make_shared<CanvasTexture>(2, 2, 0x00FF00FFu);
    for (const auto& c : cases)
    {
        Canvas& canvas = MakeCanvas(0, "Canvas");
        auto& below = MakeElement(canvas, {0, 0, 32, 64}, "Below").AddComponent<Image>();
        below.SetSprite(Sprite::FromTexture(green));
        MakeElement(canvas, {0, 0, 64, 64}, "Surface").AddComponent<Graphic>().SetColor({1, 0, 0, c.alpha});
        auto& above = MakeElement(canvas, {32, 0, 32, 64}, "Above").AddComponent<Image>();
        above.SetSprite(Sprite::FromTexture(green));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        RunFrames();
        EXPECT_EQ(c.drawCalls, World().FindSystem<CanvasRenderer>()->DrawCallsLastFrame()) << c.alpha;
        uint8_t p[4] = {};
        glReadPixels(48, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        EXPECT_EQ(p[1], 255) << "the image above the surface, alpha " << c.alpha;
        World().DestroyImmediate(*World().Find("Canvas"));
    }
}

// The renderer draws its kept buffers again while nothing changed; every kind of change made
// after such a frame must show in the very next one, exactly as a renderer with nothing kept
// draws it.
TEST_F(CanvasRendererTest, ChangesAfterAKeptFrameShowInTheNextFrame)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    Font::SetResourcesRoot(NAVAL_SOURCE_DIR "/resources");
    auto picture = []
    {
        std::vector<uint8_t> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto draw = [&](CanvasRenderer& renderer)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.Render();
        return picture();
    };
    auto red = std::make_shared<CanvasTexture>(2, 2, 0xFF0000FFu);
    const struct
    {
        const char* change;
        std::function<void(Canvas&, Image&, Text&)> apply;
    } cases[] = {
        {"text", [](Canvas&, Image&, Text& text) { text.SetText("7"); }},
        {"text colour",
         [](Canvas&, Image&, Text& text) {
             text.SetColor({0, 1, 0, 1});
         }},
        {"image colour",
         [](Canvas&, Image& image, Text&) {
             image.SetColor({0, 0, 1, 1});
         }},
        {"tint",
         [](Canvas&, Image& image, Text&) {
             image.SetTint({1, 0, 0, 1});
         }},
        {"position",
         [](Canvas&, Image& image, Text&) {
             image.GetRectTransform()->SetAnchoredPosition({20, 4});
         }},
        {"size",
         [](Canvas&, Image& image, Text&) {
             image.GetRectTransform()->SetSizeDelta({30, 10});
         }},
        {"sprite", [&](Canvas&, Image& image, Text&) { image.SetSprite(Sprite::FromTexture(red)); }},
        {"disabled", [](Canvas&, Image& image, Text&) { image.SetEnabled(false); }},
        {"canvas scale", [](Canvas& canvas, Image&, Text&) { canvas.SetScaleFactor(2.0f); }},
    };
    for (const auto& c : cases)
    {
        Canvas& canvas = MakeCanvas(0, "Canvas");
        auto& image = MakeElement(canvas, {4, 4, 20, 20}, "Image").AddComponent<Image>();
        image.SetColor({1, 1, 1, 1});
        auto& text = MakeElement(canvas, {30, 20, 30, 30}, "Text").AddComponent<Text>();
        text.SetFontSize(24.0f);
        text.SetText("1");
        RunFrames();
        auto& renderer = World().GetSystem<CanvasRenderer>();
        const std::vector<uint8_t> before = draw(renderer);
        EXPECT_EQ(before, draw(renderer)) << c.change;
        EXPECT_FALSE(renderer.UploadedLastFrame())
            << c.change << ": nothing changed, the kept buffers are drawn";

        c.apply(canvas, image, text);
        const std::vector<uint8_t> after = draw(renderer);
        EXPECT_TRUE(renderer.UploadedLastFrame()) << c.change;
        EXPECT_NE(before, after) << c.change;
        CanvasRenderer fresh(World());
        EXPECT_EQ(draw(fresh), after) << c.change << ": the next frame differs from one drawn afresh";
        World().DestroyImmediate(*World().Find("Canvas"));
    }
}

} // namespace
