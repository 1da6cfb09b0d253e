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
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

// Shows its texture over twice its size, centred: past the texture's edges the edge texels
// repeat (GL's clamp), which an atlas place cannot give.
class WideUvImage final : public Graphic
{
public:
    std::shared_ptr<const CanvasTexture> texture;
    [[nodiscard]] std::shared_ptr<const CanvasTexture> MainTexture() const override { return texture; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override
    {
        vh.AddQuad(GetRectTransform()->LocalRect(), {-0.5f, -0.5f, 2.0f, 2.0f}, Color32{});
    }
};

class CanvasRendererTest : public Testing::UiTest
{
protected:
    CanvasRendererTest() { Screen::SetSize(64, 64); }

    // The whole 64×64 picture, RGBA.
    static std::vector<uint8_t> Picture()
    {
        std::vector<uint8_t> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // What `renderer` draws over black.
    static std::vector<uint8_t> Draw(CanvasRenderer& renderer)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.Render();
        return Picture();
    }
    // Draws a kept frame twice (alike, nothing uploaded), makes `change`, and draws again: the
    // change shows, exactly as a renderer with nothing kept draws it. Answers whether the
    // changed frame uploaded its buffers again.
    bool ChangeShowsInTheNextFrame(const char* change, const std::function<void()>& apply)
    {
        auto& renderer = World().GetSystem<CanvasRenderer>();
        const std::vector<uint8_t> before = Draw(renderer);
        EXPECT_EQ(before, Draw(renderer)) << change;
        EXPECT_FALSE(renderer.UploadedLastFrame())
            << change << ": nothing changed, the kept buffers are drawn";
        apply();
        const std::vector<uint8_t> after = Draw(renderer);
        const bool uploaded = renderer.UploadedLastFrame();
        EXPECT_NE(before, after) << change;
        CanvasRenderer fresh(World());
        EXPECT_EQ(Draw(fresh), after) << change << ": the next frame differs from one drawn afresh";
        return uploaded;
    }
    static std::array<int, 3> PixelOf(const std::vector<uint8_t>& picture, int x, int y)
    {
        const uint8_t* p = picture.data() + (static_cast<size_t>(y) * 64 + x) * 4;
        return {p[0], p[1], p[2]};
    }
    // A texture of `width` × `height` texels, each from `rgba(x, y)`.
    template <class Pattern>
    static std::shared_ptr<CanvasTexture> Texture(int width, int height, Pattern rgba)
    {
        auto texture = std::make_shared<CanvasTexture>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texture->SetPixel(x, y, rgba(x, y));
        return texture;
    }
    Image& MakeImage(Canvas& canvas, Rect rect, std::shared_ptr<CanvasTexture> texture,
                     const char* name = "Image")
    {
        auto& image = MakeElement(canvas, rect, name).AddComponent<Image>();
        image.SetSprite(Sprite::FromTexture(std::move(texture)));
        return image;
    }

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
// it leaves the pixels as they were and none of its vertices are sent; one barely seen still
// draws. All three share the atlas, so either way it is one call.
TEST_F(CanvasRendererTest, SeeThroughGraphicsAreLeftOutOfTheBatches)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    const struct
    {
        float alpha;
        int vertices;
    } cases[] = {{0.0f, 8}, {0.02f, 12}};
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
        EXPECT_EQ(1, World().FindSystem<CanvasRenderer>()->DrawCallsLastFrame()) << c.alpha;
        EXPECT_EQ(c.vertices, World().FindSystem<CanvasRenderer>()->VerticesLastFrame()) << c.alpha;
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
        EXPECT_TRUE(ChangeShowsInTheNextFrame(c.change, [&] { c.apply(canvas, image, text); }))
            << c.change << ": the changed frame is built afresh";
        World().DestroyImmediate(*World().Find("Canvas"));
    }
}

// Textures drawn from the atlas look as each drawn with a GL texture of its own: magnified
// four times, so that filtering reads every texture's edges, with textures of contrasting
// colours side by side in the atlas, a glyph atlas, a nine-sliced image, a single texel, and a
// run whose coordinates leave its texture (drawn apart, still clamped to its own edges).
TEST_F(CanvasRendererTest, TheAtlasDrawsWhatEachTextureDrawsByItself)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    Font::SetResourcesRoot(NAVAL_SOURCE_DIR "/resources");
    Canvas& canvas = MakeCanvas(0, "Canvas");
    canvas.SetScaleFactor(4.0f);
    auto checker = [](uint32_t a, uint32_t b) { return [=](int x, int y) { return (x + y) % 2 ? a : b; }; };
    MakeImage(canvas, {0, 0, 4, 4}, Texture(4, 4, checker(0xFF0000FFu, 0xFFFF00FFu)), "Red");
    MakeImage(canvas, {4, 0, 4, 4}, Texture(4, 4, checker(0x00FF00FFu, 0x0000FFFFu)), "Green");
    MakeImage(canvas, {8, 0, 3, 5}, Texture(3, 5, checker(0xFFFFFFFFu, 0x00000000u)), "Odd");
    MakeImage(canvas, {12, 0, 3, 3}, Texture(1, 1, [](int, int) { return 0xFF8000C0u; }), "Single");
    Image& sliced =
        MakeImage(canvas, {0, 5, 10, 4},
                  Texture(6, 6, [](int x, int y) { return 0x20C0FF00u | (40u * (x + y) + 15u); }), "Sliced");
    Sprite slicedSprite = *sliced.GetSprite();
    slicedSprite.border = {2.0f, 2.0f, 2.0f, 2.0f};
    sliced.SetSprite(slicedSprite);
    sliced.SetType(ImageType::Sliced);
    auto& text = MakeElement(canvas, {0, 9, 16, 7}, "Text").AddComponent<Text>();
    text.SetFontSize(6.0f);
    text.SetText("Wg&");
    text.SetColor({1.0f, 0.9f, 0.2f, 1.0f});
    auto& wide = MakeElement(canvas, {11, 4, 5, 5}, "Wide").AddComponent<WideUvImage>();
    wide.texture = Texture(2, 2, checker(0xFF00FFFFu, 0x00FFFFFFu));
    RunFrames();

    auto& atlas = World().GetSystem<CanvasRenderer>();
    const std::vector<uint8_t> shared = Draw(atlas);
    EXPECT_EQ(2, atlas.DrawCallsLastFrame()) << "the atlas, then the run drawn apart";
    CanvasRenderer apart(World(), false);
    const std::vector<uint8_t> alone = Draw(apart);
    EXPECT_EQ(7, apart.DrawCallsLastFrame());
    int differing = 0;
    for (size_t i = 0; i < shared.size(); ++i)
        differing += shared[i] != alone[i];
    EXPECT_EQ(0, differing);
    EXPECT_EQ((std::array<int, 3>{255, 255, 0}), PixelOf(shared, 1, 1)) << "drawn at all";
    World().DestroyImmediate(*World().Find("Canvas"));
}

// Batching never reorders: a graphic drawn later stays over an earlier one wherever they
// overlap, whether the one between them shares the atlas or is drawn apart (too big for it).
TEST_F(CanvasRendererTest, OverlappingGraphicsKeepTheirOrderAcrossTextures)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    const struct
    {
        int middleWidth; // texels of the middle image's texture
        int drawCalls;
    } cases[] = {{4, 1}, {1500, 3}};
    for (const auto& c : cases)
    {
        Canvas& canvas = MakeCanvas(0, "Canvas");
        MakeImage(canvas, {0, 0, 40, 40}, Texture(4, 4, [](int, int) { return 0xFF0000FFu; }), "Bottom");
        MakeImage(canvas, {20, 0, 40, 40}, Texture(c.middleWidth, 4, [](int, int) { return 0x00FF00FFu; }),
                  "Middle");
        MakeImage(canvas, {10, 20, 40, 40}, Texture(4, 4, [](int, int) { return 0x0000FFFFu; }), "Top");
        RunFrames();
        auto& renderer = World().GetSystem<CanvasRenderer>();
        const std::vector<uint8_t> picture = Draw(renderer);
        EXPECT_EQ(c.drawCalls, renderer.DrawCallsLastFrame()) << c.middleWidth;
        EXPECT_EQ((std::array<int, 3>{255, 0, 0}), PixelOf(picture, 5, 5)) << c.middleWidth;
        EXPECT_EQ((std::array<int, 3>{0, 255, 0}), PixelOf(picture, 30, 5)) << c.middleWidth;
        EXPECT_EQ((std::array<int, 3>{0, 0, 255}), PixelOf(picture, 15, 30)) << "over the bottom one";
        EXPECT_EQ((std::array<int, 3>{0, 0, 255}), PixelOf(picture, 30, 30)) << "over the middle one";
        EXPECT_EQ((std::array<int, 3>{0, 255, 0}), PixelOf(picture, 55, 10)) << c.middleWidth;
        World().DestroyImmediate(*World().Find("Canvas"));
    }
}

// A texture whose pixels or size change after a kept frame shows changed in the next frame,
// as a renderer with nothing kept draws it.
TEST_F(CanvasRendererTest, ATextureChangedAfterAKeptFrameShowsInTheNextFrame)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    const struct
    {
        const char* change;
        std::function<void(CanvasTexture&)> apply;
    } cases[] = {
        {"pixels", [](CanvasTexture& t) { t.SetPixel(1, 0, 0x00FF00FFu); }},
        {"size", [](CanvasTexture& t) { t.Resize(4, 2, 0x0000FFFFu); }},
    };
    for (const auto& c : cases)
    {
        Canvas& canvas = MakeCanvas(0, "Canvas");
        auto texture = Texture(2, 2, [](int, int) { return 0xFF0000FFu; });
        MakeImage(canvas, {0, 0, 16, 16}, Texture(2, 2, [](int, int) { return 0xFFFFFFFFu; }), "Before");
        MakeImage(canvas, {16, 0, 32, 32}, texture);
        RunFrames();
        ChangeShowsInTheNextFrame(c.change, [&] { c.apply(*texture); });
        World().DestroyImmediate(*World().Find("Canvas"));
    }
}

// When the atlas has no room left, it is laid out again from the textures still drawn: the
// places of textures that are gone are taken by new ones, and everything still draws in one
// call, each image in its own colour.
TEST_F(CanvasRendererTest, AFullAtlasIsLaidOutAgainFromTheTexturesStillInUse)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    // 16 textures of 510 × 510 fill the atlas's greatest size, four shelves of four.
    auto colour = [](int i)
    { return 0xFF000000u >> (8 * (i % 3)) | static_cast<uint32_t>(i * 15) << 8 | 0xFFu; };
    auto add = [&](Canvas& canvas, int i)
    {
        const uint32_t rgba = colour(i);
        MakeImage(canvas, {static_cast<float>(i % 8) * 8.0f, static_cast<float>(i / 8) * 8.0f, 8, 8},
                  Texture(510, 510, [=](int, int) { return rgba; }), ("Image" + std::to_string(i)).c_str());
    };
    auto expectColours = [&](const std::vector<uint8_t>& picture, int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            const uint32_t rgba = colour(i);
            const std::array<int, 3> expected{static_cast<int>(rgba >> 24),
                                              static_cast<int>(rgba >> 16 & 0xFF),
                                              static_cast<int>(rgba >> 8 & 0xFF)};
            EXPECT_EQ(expected, PixelOf(picture, (i % 8) * 8 + 4, (i / 8) * 8 + 4)) << "image " << i;
        }
    };
    Canvas& canvas = MakeCanvas(0, "Canvas");
    for (int i = 0; i < 16; ++i)
        add(canvas, i);
    RunFrames();
    auto& renderer = World().GetSystem<CanvasRenderer>();
    std::vector<uint8_t> picture = Draw(renderer);
    EXPECT_EQ(1, renderer.DrawCallsLastFrame());
    expectColours(picture, 0, 16);

    for (int i = 8; i < 16; ++i)
        World().DestroyImmediate(*World().Find("Image" + std::to_string(i)));
    for (int i = 16; i < 24; ++i)
        add(canvas, i);
    RunFrames();
    picture = Draw(renderer);
    EXPECT_EQ(1, renderer.DrawCallsLastFrame()) << "every texture back in the atlas";
    expectColours(picture, 0, 8);
    expectColours(picture, 16, 8);
    World().DestroyImmediate(canvas.GetGameObject());
}

// Each graphic is drawn over the rectangle layout gives it (ScreenRect), however its tree is
// built: under an object with no rectangle of its own, stretched inside a parent, with a pivot
// off the centre, inside a nested canvas (laid out as the whole canvas), at a scale factor.
TEST_F(CanvasRendererTest, GraphicsAreDrawnOverTheRectanglesLayoutGivesThem)
{
    std::string error;
    const std::unique_ptr<SdlBackend> window = HiddenWindow(error);
    if (!window)
        GTEST_SKIP() << "no GL context: " << error;
    Canvas& canvas = MakeCanvas(0, "Canvas");
    canvas.SetScaleFactor(2.0f); // 32 × 32 canvas units
    std::vector<std::pair<Image*, std::array<int, 3>>> images;
    auto paint = [&](GameObject& object, std::array<int, 3> rgb)
    {
        auto& image = object.AddComponent<Image>();
        image.SetColor({rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f});
        images.emplace_back(&image, rgb);
    };
    GameObject& panel = MakeElement(canvas, {2, 2, 12, 12}, "Panel");
    paint(panel, {255, 0, 0});
    GameObject& bare = GameObject::Create("NoRectangle", &panel.GetTransform());
    GameObject& stretched = MakeElement(bare, {0, 0, 0, 0}, "Stretched");
    auto& stretchedRect = *stretched.GetComponent<RectTransform>();
    stretchedRect.SetAnchors({0.5f, 0.5f}, {1.0f, 1.0f});
    stretchedRect.SetSizeDelta({-2.0f, -2.0f});
    paint(stretched, {0, 255, 0});
    GameObject& offCentre = MakeElement(canvas, {20, 12, 8, 6}, "OffCentre");
    offCentre.GetComponent<RectTransform>()->SetPivot({0.0f, 1.0f});
    paint(offCentre, {0, 0, 255});
    GameObject& nested = MakeElement(canvas, {16, 16, 10, 10}, "Nested");
    nested.AddComponent<Canvas>();
    paint(MakeElement(nested, {18, 20, 6, 6}, "InNested"), {255, 255, 0});
    RunFrames();
    const std::vector<uint8_t> picture = Draw(World().GetSystem<CanvasRenderer>());
    for (const auto& [image, rgb] : images)
    {
        const Rect r = image->GetRectTransform()->ScreenRect();
        const std::string& name = image->GetGameObject().Name();
        // Just inside the lower-left corner (the panel's child covers its upper right).
        EXPECT_EQ(rgb, PixelOf(picture, static_cast<int>(r.x) + 1, static_cast<int>(r.y) + 1)) << name;
        if (name == "Panel")
            continue;
        EXPECT_EQ(rgb,
                  PixelOf(picture, static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)))
            << name;
        EXPECT_EQ(rgb,
                  PixelOf(picture, static_cast<int>(r.x + r.width) - 2, static_cast<int>(r.y + r.height) - 2))
            << name;
        // And nothing of it just outside its upper-right corner.
        EXPECT_NE(rgb,
                  PixelOf(picture, static_cast<int>(r.x + r.width) + 1, static_cast<int>(r.y + r.height) + 1))
            << name;
    }
    World().DestroyImmediate(canvas.GetGameObject());
}

} // namespace
