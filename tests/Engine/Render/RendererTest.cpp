// Real GL on Mesa through SDL's offscreen driver: each test opens a small hidden window,
// builds a scene, draws one frame and reads the back buffer before any swap.

#include "Engine/Render/Renderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/CombinedMesh.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/LineRenderer.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Texture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

constexpr int W = 320;
constexpr int H = 240;
const Color SKY{0.2f, 0.3f, 0.5f, 1.0f};
const Color RED{1, 0, 0, 1};
const Color SEA{0.05f, 0.25f, 0.9f, 1.0f};

struct Pixel
{
    int r, g, b;
    [[nodiscard]] bool Reddish() const { return r > 80 && r > 2 * g && r > 2 * b; }
    [[nodiscard]] bool Bluish() const { return b > 60 && b > r + 30 && b > g; }
    [[nodiscard]] bool Near(const Color& c, int tolerance = 2) const
    {
        return std::abs(r - static_cast<int>(c.r * 255 + 0.5f)) <= tolerance &&
               std::abs(g - static_cast<int>(c.g * 255 + 0.5f)) <= tolerance &&
               std::abs(b - static_cast<int>(c.b * 255 + 0.5f)) <= tolerance;
    }
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        auto backend = SdlBackend::Create({"Render test", W, H, false, false, true}, &error);
        if (!backend)
            GTEST_SKIP() << "no OpenGL context through SDL on this machine: " << error;
        m_backend = backend.get();
        m_app = std::make_unique<Application>(std::move(backend));
    }
    void TearDown() override
    {
        m_app.reset();
        Renderer::SetInvertCulling(false);
        Screen::SetSize(1280, 720);
    }

    World& TheWorld() { return m_app->GetWorld(); }
    Renderer& TheRenderer() { return TheWorld().GetSystem<Renderer>(); }

    // One frame drawn and read back, without presenting.
    void Draw(double seconds = 0.02)
    {
        m_backend->PollEvents(TheWorld());
        TheWorld().Tick(seconds);
        int w = 0, h = 0;
        m_backend->ReadPixels(m_pixels, w, h);
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    // Bytes of the last frame read back that differ from an earlier one.
    [[nodiscard]] size_t BytesDifferingFrom(const std::vector<uint8_t>& earlier) const
    {
        size_t differing = 0;
        for (size_t i = 0; i < earlier.size(); ++i)
            differing += earlier[i] != m_pixels[i];
        return differing;
    }
    // A pixel by engine screen coordinates (origin bottom left).
    [[nodiscard]] Pixel At(float x, float y) const
    {
        const int px = std::clamp(static_cast<int>(x), 0, W - 1);
        const int row = std::clamp(H - 1 - static_cast<int>(y), 0, H - 1); // the read-back runs top down
        const size_t i = (static_cast<size_t>(row) * W + static_cast<size_t>(px)) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    [[nodiscard]] Pixel AtWorld(const Camera& camera, const Vector3& world) const
    {
        const Vector3 s = camera.WorldToScreenPoint(world);
        return At(s.x, s.y);
    }

    Camera& MakeCamera(const Vector3& position, const Vector3& target)
    {
        GameObject& object = GameObject::Create("Camera");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(LookRotation(target - position));
        Camera& camera = object.AddComponent<Camera>();
        camera.SetBackgroundColor(SKY);
        return camera;
    }
    MeshRenderer& Place(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                        const Vector3& position)
    {
        GameObject& object = GameObject::Create(mesh->Name());
        object.GetTransform().SetPosition(position);
        return object.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    }
    // The small scene: a camera above and behind, a light, a red box on a blue sea.
    Camera& BuildSeaScene()
    {
        Camera& camera = MakeCamera({0, 4, -7}, {0, 0.5f, 0});
        GameObject& light = GameObject::Create("Light");
        light.GetTransform().SetRotation(LookRotation({0.3f, -1.0f, 0.6f}));
        light.AddComponent<Light>();
        Place(Primitives::PlaneGrid(40, 40, 40, 40), std::make_shared<Material>(ShaderKind::Water, SEA),
              Vectors::Zero);
        Place(Primitives::Box(), std::make_shared<Material>(ShaderKind::Lit, RED), {0, 0.5f, 0});
        return camera;
    }

    SdlBackend* m_backend = nullptr;
    std::unique_ptr<Application> m_app;
    std::vector<uint8_t> m_pixels;
};

TEST_F(RendererTest, DrawsTheBoxOnTheSeaWhereTheCameraProjectsThem)
{
    Camera& camera = BuildSeaScene();
    Draw();
    EXPECT_TRUE(AtWorld(camera, {0, 0.5f, 0}).Reddish()) << AtWorld(camera, {0, 0.5f, 0});
    EXPECT_TRUE(AtWorld(camera, {0, 1.0f, 0}).Reddish()) << "the lit top";
    EXPECT_TRUE(AtWorld(camera, {-3, 0, 2}).Bluish()) << AtWorld(camera, {-3, 0, 2});
    EXPECT_TRUE(AtWorld(camera, {3, 0, -2}).Bluish()) << AtWorld(camera, {3, 0, -2});
    EXPECT_FALSE(AtWorld(camera, {2.5f, 0.5f, 0}).Reddish()) << "beside the box";
    EXPECT_TRUE(At(W / 2.0f, H - 1.0f).Near(SKY))
        << "beyond the sea's edge: the clear colour " << At(W / 2.0f, H - 1.0f);
    EXPECT_EQ(TheRenderer().Stats().cameras, 1);
    EXPECT_EQ(TheRenderer().Stats().drawCalls, 2);
}

TEST_F(RendererTest, ScreenshotIsTheFlippedBackBufferAsPng)
{
    BuildSeaScene();
    Draw();
    // A name of this process's own, so parallel runs don't read each other's picture.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("naval_render_test-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    // An earlier picture with a second name: the new one replaces the file instead of being
    // written into it, so the other name keeps the old bytes.
    const std::string earlier = path + ".earlier";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("old picture", file);
        std::fclose(file);
    }
    std::filesystem::remove(earlier);
    std::filesystem::create_hard_link(path, earlier);
    ASSERT_TRUE(m_backend->SaveScreenshot(path));
    {
        std::FILE* file = std::fopen(earlier.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char kept[32] = {};
        EXPECT_EQ(std::fread(kept, 1, sizeof kept - 1, file), 11u);
        std::fclose(file);
        EXPECT_STREQ(kept, "old picture");
    }
    std::filesystem::remove(earlier);
    int w = 0, h = 0, channels = 0;
    stbi_uc* image = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    size_t differing = 0;
    for (size_t i = 0; i < m_pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            differing += image[i + c] != m_pixels[i + c];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(image[3], 255);
    stbi_image_free(image);
    std::filesystem::remove(path);
}

// Renderers sharing a mesh and a kind batch into one instanced call, even with their own
// material copies in other colours.
TEST_F(RendererTest, ManyBoxesSharingAMeshTakeOneDrawCall)
{
    Camera& camera = MakeCamera({0, 30, -0.01f}, {0, 0, 0});
    auto box = Primitives::Box();
    auto red = std::make_shared<Material>(ShaderKind::Lit, RED);
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 50; ++i)
        boxes.push_back(
            &Place(box, red,
                   {static_cast<float>(i % 10) * 2.5f - 11.25f, 0, static_cast<float>(i / 10) * 2.5f - 5}));
    boxes[7]->GetMaterial()->SetColor({0, 1, 0, 1});
    Draw();
    EXPECT_EQ(TheRenderer().Stats().drawCalls, 1);
    EXPECT_EQ(TheRenderer().Stats().instances, 50);
    EXPECT_EQ(TheRenderer().Stats().triangles, 50 * 12);
    const Pixel green = AtWorld(camera, boxes[7]->GetTransform().Position() + Vector3(0, 0.5f, 0));
    EXPECT_TRUE(green.g > 80 && green.g > 2 * green.r) << green;
    EXPECT_TRUE(AtWorld(camera, boxes[8]->GetTransform().Position() + Vector3(0, 0.5f, 0)).Reddish());

    boxes[3]->SetVisible(false);
    boxes[4]->GetGameObject().SetActive(false);
    Draw();
    EXPECT_EQ(TheRenderer().Stats().instances, 48);
    EXPECT_TRUE(AtWorld(camera, boxes[3]->GetTransform().Position()).Near(SKY));
}

// A merged mesh is one instance: its material's colour shows only on the vertices that take
// it (tint 1); the others keep the colour baked into them, whatever the renderer's colour.
TEST_F(RendererTest, OnlyTintedVerticesTakeTheMaterialColour)
{
    Camera& camera = MakeCamera({0, 30, -0.01f}, {0, 0, 0});
    const Color green{0.0f, 1.0f, 0.0f, 1.0f};
    const std::array<MeshPart, 2> parts{
        {{Primitives::Box({2, 2, 2}), glm::translate(Matrix4(1.0f), {-2.0f, 0.0f, 0.0f}), Color::White(),
          true},
         {Primitives::Box({2, 2, 2}), glm::translate(Matrix4(1.0f), {2.0f, 0.0f, 0.0f}), green, false}}};
    MeshRenderer& merged = Place(CombinedMesh::Combine(parts),
                                 std::make_shared<Material>(ShaderKind::Unlit, RED), Vectors::Zero);
    Draw();
    EXPECT_EQ(TheRenderer().Stats().instances, 1);
    EXPECT_TRUE(AtWorld(camera, {-2.0f, 1.0f, 0.0f}).Near(RED)) << AtWorld(camera, {-2.0f, 1.0f, 0.0f});
    EXPECT_TRUE(AtWorld(camera, {2.0f, 1.0f, 0.0f}).Near(green)) << AtWorld(camera, {2.0f, 1.0f, 0.0f});

    const Color blue{0.0f, 0.0f, 1.0f, 1.0f};
    merged.GetMaterial()->SetColor(blue);
    Draw();
    EXPECT_TRUE(AtWorld(camera, {-2.0f, 1.0f, 0.0f}).Near(blue)) << "the side changed";
    EXPECT_TRUE(AtWorld(camera, {2.0f, 1.0f, 0.0f}).Near(green)) << "the fitting did not";
}

// Normals go through the inverse transpose of each instance's transform: a face tilted under a
// parent stretched along x faces the light more steeply than the plain transform would say.
TEST_F(RendererTest, LightingFollowsTheTrueNormalOfStretchedAndTiltedShapes)
{
    Camera& camera = MakeCamera({0, 30, -0.01f}, {0, 0, 0});
    GameObject& sun = GameObject::Create("Light");
    sun.GetTransform().SetRotation(LookRotation(Vectors::Down, Vectors::Forward));
    const Light& light = sun.AddComponent<Light>();
    constexpr float GREY = 0.4f; // lit, it stays clear of white
    auto grey = std::make_shared<Material>(ShaderKind::Lit, Color{GREY, GREY, GREY, 1.0f});
    GameObject& stretched = GameObject::Create("Stretched");
    stretched.GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
    MeshRenderer& tilted = Place(Primitives::Box({2, 2, 2}), grey, Vectors::Zero);
    tilted.GetTransform().SetParent(&stretched.GetTransform(), false);
    tilted.GetTransform().SetLocalRotation(EulerDegrees(0.0f, 0.0f, 45.0f));
    Draw();
    // The top face's normal (-1, 1, 0) / sqrt 2 becomes (-1/2, 1, 0) normalised under x * 2.
    const float facing = 1.0f / std::sqrt(1.25f);
    const auto lit = [&](float ambient, float color)
    { return GREY * (ambient + color * light.Intensity() * facing); };
    const Color expected{lit(light.Ambient().r, light.GetColor().r),
                         lit(light.Ambient().g, light.GetColor().g),
                         lit(light.Ambient().b, light.GetColor().b), 1.0f};
    const Pixel top = AtWorld(camera, {-1.4f, 0.7f, 0.0f}); // the middle of the tilted top face
    EXPECT_TRUE(top.Near(expected, 4)) << top << " facing " << facing;
}

// Materials with a texture take their colour times the texture's, lit or not; the same kinds
// without one keep their plain colour.
TEST_F(RendererTest, TexturedAndPlainMaterialsOfEachKindDrawTheirColours)
{
    Camera& camera = MakeCamera({0, 30, -0.01f}, {0, 0, 0});
    GameObject::Create("Light").AddComponent<Light>();
    auto green = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{0, 255, 0, 255});
    struct Case
    {
        ShaderKind kind;
        bool textured;
        float x;
    };
    const Case cases[] = {{ShaderKind::Lit, true, -6},
                          {ShaderKind::Unlit, true, -2},
                          {ShaderKind::Lit, false, 2},
                          {ShaderKind::Unlit, false, 6}};
    for (const Case& c : cases)
    {
        auto material = std::make_shared<Material>(c.kind, Color::White());
        if (c.textured)
            material->SetTexture(green);
        Place(Primitives::Box({2, 2, 2}), material, {c.x, 0, 0});
    }
    Draw();
    for (const Case& c : cases)
    {
        const Pixel p = AtWorld(camera, {c.x, 1.0f, 0});
        if (c.textured)
            EXPECT_TRUE(p.g > 80 && p.r < 10 && p.b < 10)
                << "textured " << static_cast<int>(c.kind) << " " << p;
        else
            EXPECT_TRUE(p.r > 80 && std::abs(p.r - p.g) < 30)
                << "plain " << static_cast<int>(c.kind) << " " << p;
    }
    EXPECT_TRUE(AtWorld(camera, {-2, 1.0f, 0}).Near({0, 1, 0, 1})) << "unlit: the texture's colour exactly";
}

// A renderer far away draws its simpler mesh, the same one near by its full mesh.
TEST_F(RendererTest, FarRenderersDrawTheirSimplerMesh)
{
    Camera& camera = MakeCamera({0, 0, -10}, {0, 0, 0});
    auto fine = Primitives::Sphere(0.5f, 3), coarse = Primitives::Sphere(0.5f, 0);
    MeshRenderer& ball = Place(fine, std::make_shared<Material>(ShaderKind::Lit, RED), Vectors::Zero);
    ball.SetLowDetail(coarse, 8.0f);
    Draw();
    EXPECT_EQ(TheRenderer().Stats().triangles, fine->TriangleCount()) << "near: the full mesh";
    EXPECT_TRUE(AtWorld(camera, Vectors::Zero).Reddish());
    ball.GetTransform().SetPosition({0, 0, 40}); // now a few pixels across
    Draw();
    EXPECT_EQ(TheRenderer().Stats().triangles, coarse->TriangleCount()) << "far: the simpler mesh";
    EXPECT_TRUE(AtWorld(camera, {0, 0, 40}).Reddish());
}

struct CullingCase
{
    const char* name;
    bool mirrored;
    bool invertCulling;
    bool quadVisible;
};

class RendererCullingTest : public RendererTest, public ::testing::WithParamInterface<CullingCase>
{
};

// A one-sided quad facing the camera: a mirrored projection shows its back unless culling is
// inverted with it.
TEST_P(RendererCullingTest, MirroringNeedsInvertedCulling)
{
    const CullingCase& c = GetParam();
    Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    auto unlit = std::make_shared<Material>(ShaderKind::Unlit, RED);
    MeshRenderer& quad = Place(Primitives::PlaneGrid(2, 2, 1, 1), unlit, Vectors::Zero);
    quad.GetTransform().SetRotation(EulerDegrees(-90, 0, 0)); // its up now faces the camera
    if (c.mirrored)
        camera.SetProjectionOverride(camera.ComputedProjectionMatrix() *
                                     glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)));
    Renderer::SetInvertCulling(c.invertCulling);
    Draw();
    EXPECT_EQ(At(W / 2.0f, H / 2.0f).Reddish(), c.quadVisible) << At(W / 2.0f, H / 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Views, RendererCullingTest,
                         ::testing::Values(CullingCase{"plain", false, false, true},
                                           CullingCase{"mirroredInverted", true, true, true},
                                           CullingCase{"mirroredOnly", true, false, false},
                                           CullingCase{"invertedOnly", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a side flip does: before the render, mirror the projection and invert culling; after
// it, restore culling. The box left of centre then appears right of it, and the camera's
// conversions (the mirrored projection stays) agree with the picture.
TEST_F(RendererTest, HooksAroundEachCameraThenOverlaysInOrder)
{
    Camera& camera = MakeCamera({0, 6, -6}, {0, 0, 0});
    Place(Primitives::Box(), std::make_shared<Material>(ShaderKind::Lit, RED), {-2, 0.5f, 0});
    std::vector<std::string> calls;
    const int pre = Camera::onPreRender.Add(
        [&](Camera& c)
        {
            calls.push_back("pre");
            c.ResetProjection();
            c.SetProjectionOverride(c.ProjectionMatrix() * glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)));
            Renderer::SetInvertCulling(true);
        });
    const int post = Camera::onPostRender.Add(
        [&](Camera&)
        {
            calls.push_back(Renderer::InvertCulling() ? "post(inverted)" : "post");
            Renderer::SetInvertCulling(false);
        });
    TheRenderer().AddOverlayPass([&] { calls.push_back("overlay 2"); }, 2);
    const int removed = TheRenderer().AddOverlayPass([&] { calls.push_back("removed"); }, 0);
    TheRenderer().AddOverlayPass([&] { calls.push_back("overlay 1"); }, 1);
    TheRenderer().RemoveOverlayPass(removed);
    Draw();
    Camera::onPreRender.Remove(pre);
    Camera::onPostRender.Remove(post);
    EXPECT_EQ(calls, (std::vector<std::string>{"pre", "post(inverted)", "overlay 1", "overlay 2"}));
    const Vector3 onScreen = camera.WorldToScreenPoint({-2, 0.5f, 0});
    EXPECT_GT(onScreen.x, W / 2.0f) << "mirrored: left of the world shows on the right";
    EXPECT_TRUE(At(onScreen.x, onScreen.y).Reddish()) << At(onScreen.x, onScreen.y);
    EXPECT_FALSE(At(W - onScreen.x, onScreen.y).Reddish());
}

// A pass that removes itself (its closure must outlive its own call) and adds another, which
// joins from the next frame on, keeping the id it was given.
TEST_F(RendererTest, OverlayPassesMayRemoveThemselvesAndAddOthers)
{
    MakeCamera({0, 0, -5}, {0, 0, 0});
    std::vector<std::string> calls;
    int self = 0, added = 0;
    self = TheRenderer().AddOverlayPass(
        [&, tag = std::string("once")]
        {
            calls.push_back(tag);
            TheRenderer().RemoveOverlayPass(self);
            added = TheRenderer().AddOverlayPass([&] { calls.push_back("added"); }, -5);
        });
    TheRenderer().AddOverlayPass([&] { calls.push_back("steady"); }, 1);
    Draw();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "steady"}));
    Draw();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "steady", "added", "steady"}));
    TheRenderer().RemoveOverlayPass(added);
    Draw();
    EXPECT_EQ(calls.back(), "steady");
    EXPECT_EQ(calls.size(), 5u);
}

// Red dots of radius 3 that stay where they are emitted, for as long as a test looks.
ParticleSettings StillRedDots()
{
    ParticleSettings settings;
    settings.playOnAwake = false;
    settings.rateOverTime = 0.0f;
    settings.speedMin = settings.speedMax = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 10.0f;
    settings.sizeMin = settings.sizeMax = 6.0f;
    settings.colorAtStart = settings.colorAtEnd = RED;
    return settings;
}

// A soft round particle is a disc fading out from 0.4 of its radius to its edge: seen the same
// all round (left, right, up and down), nothing beyond it.
TEST_F(RendererTest, ASoftParticleIsARoundDotAllRound)
{
    Camera& camera = MakeCamera({0, 0, -10}, {0, 0, 0});
    const ParticleSettings settings = StillRedDots();
    GameObject::Create("Dot").AddComponent<ParticleSystem>(settings).Emit(1);
    Draw();
    EXPECT_EQ(TheRenderer().Stats().particles, 1);
    const Vector3 right = camera.GetTransform().Right(), up = camera.GetTransform().Up();
    EXPECT_TRUE(AtWorld(camera, Vectors::Zero).Near(RED, 3)) << AtWorld(camera, Vectors::Zero);
    const auto at = [&](float radii, int step)
    {
        const float angle = 6.2831853f * static_cast<float>(step) / 12.0f;
        return AtWorld(camera, 3.0f * radii * (std::cos(angle) * right + std::sin(angle) * up));
    };
    const Pixel faded = at(0.8f, 0);
    EXPECT_GT(faded.r, static_cast<int>(SKY.r * 255) + 25) << "faded, still seen " << faded;
    for (int step = 0; step < 12; ++step)
    {
        const Pixel inside = at(0.6f, step), edge = at(0.8f, step), outside = at(1.1f, step);
        EXPECT_TRUE(inside.Reddish()) << "at 0.6 of the radius, " << step * 30 << " degrees " << inside;
        EXPECT_TRUE(std::abs(edge.r - faded.r) <= 6 && std::abs(edge.b - faded.b) <= 6)
            << "at 0.8 of the radius, " << step * 30 << " degrees " << edge << " against " << faded;
        EXPECT_TRUE(outside.Near(SKY)) << "beyond the edge, " << step * 30 << " degrees " << outside;
    }
}

// Dots well inside the view go as points, which the GL drops whole once their centre leaves
// the view: a dot whose centre is just off screen must still show its inner part.
TEST_F(RendererTest, ADotWhoseCentreIsOffScreenStillShowsItsInnerPart)
{
    Camera& camera = MakeCamera({0, 0, -10}, {0, 0, 0});
    const ParticleSettings settings = StillRedDots();
    const Vector3 right = camera.GetTransform().Right();
    // The world point on the right edge of the view at the dots' depth.
    const Vector3 edge = camera.ScreenToWorldPoint({static_cast<float>(W), H * 0.5f, 10.0f});
    struct Case
    {
        const char* where;
        Vector3 centre;
    };
    const Case cases[] = {{"in the middle", Vectors::Zero},
                          {"half a radius off screen", edge + 1.5f * right}};
    for (const Case& c : cases)
    {
        GameObject& dot = GameObject::Create("Dot");
        dot.GetTransform().SetPosition(c.centre);
        dot.AddComponent<ParticleSystem>(settings).Emit(1);
        Draw();
        EXPECT_EQ(TheRenderer().Stats().particles, 1) << c.where;
        // Half a radius inside the centre, towards the middle of the screen: well within the disc.
        const Pixel inner = AtWorld(camera, c.centre - 1.5f * right);
        EXPECT_TRUE(inner.Reddish()) << c.where << " " << inner;
        DestroyImmediate(dot);
    }
}

TEST_F(RendererTest, ParticlesOfAllSystemsShareOneDrawAndLinesAnother)
{
    Camera& camera = MakeCamera({0, 0, -10}, {0, 0, 0});
    const Color yellow{1, 1, 0, 1};
    ParticleSettings settings = StillRedDots();
    settings.sizeMin = settings.sizeMax = 1.5f;
    settings.colorAtStart = settings.colorAtEnd = yellow;
    for (const float x : {-3.0f, 3.0f})
    {
        GameObject& object = GameObject::Create("Sparks");
        object.GetTransform().SetPosition({x, 2, 0});
        object.AddComponent<ParticleSystem>(settings).Emit(20);
    }
    GameObject& rope = GameObject::Create("Rope");
    LineRenderer& line = rope.AddComponent<LineRenderer>();
    const Vector3 points[] = {{-4, -2, 0}, {0, -2, 0}, {4, -1, 0}};
    line.SetPositions(points);
    line.SetWidth(0.4f);
    line.SetColor({0, 1, 0, 1});
    Draw();
    EXPECT_EQ(TheRenderer().Stats().drawCalls, 2);
    EXPECT_EQ(TheRenderer().Stats().particles, 40);
    for (const float x : {-3.0f, 3.0f})
    {
        const Pixel p = AtWorld(camera, {x, 2, 0});
        EXPECT_TRUE(p.r > 200 && p.g > 200 && p.b < 60) << "particle centre " << p;
    }
    const Pixel rope1 = AtWorld(camera, {-2, -2, 0}), rope2 = AtWorld(camera, {2, -1.5f, 0});
    EXPECT_TRUE(rope1.g > 200 && rope1.r < 40) << rope1;
    EXPECT_TRUE(rope2.g > 200 && rope2.r < 40) << rope2;
    EXPECT_TRUE(AtWorld(camera, {0, 0, 0}).Near(SKY));
}

TEST_F(RendererTest, WaterMovesWithTime)
{
    Camera& camera = MakeCamera({0, 3, -8}, {0, 0, 0});
    auto sea = std::make_shared<Material>(ShaderKind::Water, SEA);
    sea->SetFloat(Material::WaveHeight, 0.5f);
    Place(Primitives::PlaneGrid(30, 30, 60, 60), sea, Vectors::Zero);
    Draw();
    const std::vector<uint8_t> first = m_pixels;
    Draw(0.3);
    size_t changed = 0;
    for (size_t i = 0; i < first.size(); ++i)
        changed += first[i] != m_pixels[i];
    EXPECT_GT(changed, first.size() / 50) << "the waves moved";
    EXPECT_TRUE(AtWorld(camera, {0, 0, 0}).Bluish());
}

// A sea cut in tiles draws, pixel for pixel, what the whole sea draws, with the tiles off
// screen left out: seen from above with most of it outside the view, and seen low along it,
// where tiles just below the view's lower edge show once the waves lift them. The sea stands
// away from the origin: the tiles go where the renderer puts them.
TEST_F(RendererTest, ATiledSeaDrawsWhatTheWholeSeaDrawsLeavingOutTilesOffScreen)
{
    struct Case
    {
        const char* name;
        Vector3 eye, target;
    };
    const Case cases[] = {{"above a corner", {14, 9, 12}, {16, 0, 15}},
                          {"low along it", {3, 2, 0}, {3, 2, 10}}};
    GameObject::Create("Light").AddComponent<Light>();
    auto sea = std::make_shared<Material>(ShaderKind::Water, SEA);
    sea->SetFloat(Material::WaveHeight, 0.6f);
    const Vector3 at{3, 0, 2};
    MeshRenderer& water = Place(Primitives::PlaneGrid(40, 40, 40, 40), sea, at);
    const auto whole = water.GetMesh();
    const auto tiled = Primitives::PlaneGrid(40, 40, 40, 40, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(c.eye, c.target);
        water.SetMesh(whole);
        Draw(0.5);
        const std::vector<uint8_t> expected = m_pixels;
        const int allTriangles = TheRenderer().Stats().triangles;
        water.SetMesh(tiled);
        Draw(0.0); // the same moment of the waves
        EXPECT_EQ(BytesDifferingFrom(expected), 0u);
        EXPECT_EQ(TheRenderer().Stats().drawCalls, 1);
        EXPECT_GT(TheRenderer().Stats().triangles, 0);
        EXPECT_LT(TheRenderer().Stats().triangles, allTriangles / 2) << "most tiles are off screen";
        DestroyImmediate(camera.GetGameObject());
    }
}

// A flat shaded mesh (a saw blade: its edge's quads share their corners) draws what the same
// triangles draw with three corners of their own, each carrying the triangle's last normal.
TEST_F(RendererTest, AFlatShadedMeshDrawsWhatItsFacesWithCornersOfTheirOwnDraw)
{
    Camera& camera = MakeCamera({0, 3, -4}, {0, 0, 0});
    GameObject& sun = GameObject::Create("Light");
    sun.GetTransform().SetRotation(LookRotation({0.4f, -1.0f, 0.7f}));
    sun.AddComponent<Light>();
    const auto flat = Primitives::SawBlade(1.5f, 9, 0.3f, 0.8f);
    ASSERT_TRUE(flat->FlatShaded());
    auto own = std::make_shared<Mesh>("OwnCorners");
    std::vector<Vector3> positions, normals;
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < flat->Indices().size(); ++i)
    {
        positions.push_back(flat->Positions()[flat->Indices()[i]]);
        normals.push_back(flat->Normals()[flat->Indices()[i - i % 3 + 2]]);
        indices.push_back(static_cast<uint32_t>(i));
    }
    own->SetPositions(positions);
    own->SetNormals(normals);
    own->SetIndices(indices);
    MeshRenderer& blade = Place(
        flat, std::make_shared<Material>(ShaderKind::Lit, Color{0.6f, 0.6f, 0.65f, 1.0f}), Vectors::Zero);
    blade.GetTransform().SetRotation(EulerDegrees(20.0f, 15.0f, 0.0f));
    Draw();
    const std::vector<uint8_t> expected = m_pixels;
    blade.SetMesh(own);
    Draw(0.0);
    EXPECT_EQ(BytesDifferingFrom(expected), 0u);
    EXPECT_FALSE(AtWorld(camera, Vectors::Zero).Near(SKY, 8)) << "the blade is in view";
    EXPECT_LT(flat->Positions().size(), own->Positions().size() / 2);
}

// A two-faced mesh (a saw blade) is drawn without the face the GL would cull: from each side,
// mirrored, with the culling inverted and nearly edge on it draws what its whole mesh draws,
// with one face's triangles fewer; seen edge on (the GL's call unclear) it is drawn whole.
TEST_F(RendererTest, ATwoFacedMeshDrawsWhatItsWholeMeshDrawsWithoutTheCulledFace)
{
    GameObject& sun = GameObject::Create("Light");
    sun.GetTransform().SetRotation(LookRotation({0.4f, -1.0f, 0.7f}));
    sun.AddComponent<Light>();
    const auto blade = Primitives::SawBlade(1.5f, 9, 0.3f, 0.8f);
    ASSERT_TRUE(blade->Faces());
    auto whole = std::make_shared<Mesh>("Whole"); // the same triangles, not two-faced
    whole->SetPositions(blade->Positions());
    whole->SetNormals(blade->Normals());
    whole->SetIndices(blade->Indices());
    whole->SetFlatShaded(true);
    ASSERT_FALSE(whole->Faces());
    const int faceTriangles = 2 * 9; // a tip and a notch each
    MeshRenderer& renderer = Place(
        blade, std::make_shared<Material>(ShaderKind::Lit, Color{0.6f, 0.6f, 0.65f, 1.0f}), Vectors::Zero);
    const struct
    {
        const char* name;
        Vector3 eye;
        Vector3 angles; // the blade's rotation, degrees
        Vector3 scale;
        bool invertCulling;
        bool split; // one face left out
    } views[] = {
        {"above", {0.5f, 4, -1}, {0, 0, 0}, {1, 1, 1}, false, true},
        {"below", {0.5f, -4, -1}, {0, 0, 0}, {1, 1, 1}, false, true},
        {"tilted", {2, 3, -4}, {20, 15, 0}, {1, 1, 1}, false, true},
        {"mirrored above", {0.5f, 4, -1}, {0, 30, 0}, {-1, 1, 1}, false, true},
        {"mirrored below", {0.5f, -4, -1}, {0, 30, 0}, {1, 1, -1}, false, true},
        {"inverted culling", {2, 3, -4}, {20, 15, 0}, {1, 1, 1}, true, true},
        // The top face lies at y = 0.4: seen 7 degrees above its plane, then in it.
        {"nearly edge on", {0, 1.0f, -5}, {0, 0, 0}, {1, 1, 1}, false, true},
        {"edge on", {0, 0.4f, -5}, {0, 0, 0}, {1, 1, 1}, false, false},
        {"between the faces' planes", {0, 0.0f, -5}, {0, 0, 0}, {1, 1, 1}, false, true},
    };
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        Camera& camera = MakeCamera(view.eye, Vectors::Zero);
        Renderer::SetInvertCulling(view.invertCulling);
        renderer.GetTransform().SetRotation(EulerDegrees(view.angles.x, view.angles.y, view.angles.z));
        renderer.GetTransform().SetLocalScale(view.scale);
        renderer.SetMesh(blade);
        Draw(0.0);
        const std::vector<uint8_t> drawn = m_pixels;
        const int drawnTriangles = TheRenderer().Stats().triangles;
        renderer.SetMesh(whole);
        Draw(0.0);
        EXPECT_EQ(BytesDifferingFrom(drawn), 0u);
        EXPECT_EQ(drawnTriangles, whole->TriangleCount() - (view.split ? faceTriangles : 0));
        EXPECT_FALSE(AtWorld(camera, Vectors::Zero).Near(SKY, 8)) << "the blade is in view";
        DestroyImmediate(camera.GetGameObject());
    }
}

// A renderer draws where its parents put it this frame: the renderer keeps each frame's
// parents' matrices, also with more parents than it keeps (thousands of ships' parts, here
// out of view), and forgets them for the next frame. One ship's parents are kept, the other's
// come after the room is full.
TEST_F(RendererTest, RenderersDrawWhereTheirParentsAreThisFrame)
{
    Camera& camera = MakeCamera({0, 10, -0.01f}, {0, 0, 0});
    auto red = std::make_shared<Material>(ShaderKind::Unlit, RED);
    GameObject& fleet = GameObject::Create("Fleet");
    const auto addShip = [&](float x)
    {
        GameObject& ship = GameObject::Create("Ship", &fleet.GetTransform());
        ship.GetTransform().SetLocalPosition({x, 0, 0});
        ship.GetTransform().SetLocalScale({2, 2, 2});
        MeshRenderer& part = Place(Primitives::Box({0.5f, 0.5f, 0.5f}), red, Vectors::Zero);
        part.GetTransform().SetParent(&ship.GetTransform(), false);
        part.GetTransform().SetLocalPosition({0, 0, 1}); // at fleet + (x, 0, 2) in the world
    };
    addShip(-2.0f);
    auto grey = std::make_shared<Material>(ShaderKind::Unlit, Color{0.5f, 0.5f, 0.5f, 1.0f});
    for (int i = 0; i < 2500; ++i) // above the camera
    {
        GameObject& parent = GameObject::Create("Parent");
        parent.GetTransform().SetPosition({static_cast<float>(i % 50), 20.0f, static_cast<float>(i / 50)});
        Place(Primitives::Box(), grey, Vectors::Zero).GetTransform().SetParent(&parent.GetTransform(), false);
    }
    addShip(2.0f);
    for (const Vector3& fleetAt : {Vector3(0, 0, 0), Vector3(1, 0, -3), Vector3(-1, 0, 0)})
    {
        fleet.GetTransform().SetPosition(fleetAt);
        Draw();
        for (const float x : {-2.0f, 2.0f})
        {
            const Vector3 partAt = fleetAt + Vector3(x, 0, 2);
            EXPECT_TRUE(AtWorld(camera, partAt).Reddish()) << "at " << partAt.x << ", " << partAt.z;
            EXPECT_TRUE(AtWorld(camera, partAt + Vector3(0, 0, 1.5f)).Near(SKY)) << "only there";
        }
    }
}

TEST_F(RendererTest, CamerasDrawInDepthOrderIntoTheirViewports)
{
    Camera& left = MakeCamera({0, 0, -5}, {0, 0, 0});
    left.SetViewport({0.0f, 0.0f, 0.5f, 1.0f});
    Camera& right = MakeCamera({0, 0, -5}, {0, 0, 0});
    right.SetViewport({0.5f, 0.0f, 0.5f, 1.0f});
    right.SetBackgroundColor({0, 0, 0, 1});
    right.SetDepth(-1.0f);
    Place(Primitives::Box(), std::make_shared<Material>(ShaderKind::Unlit, RED), Vectors::Zero);
    std::vector<const Camera*> order;
    const int pre = Camera::onPreRender.Add([&](Camera& c) { order.push_back(&c); });
    Draw();
    Camera::onPreRender.Remove(pre);
    EXPECT_EQ(order, (std::vector<const Camera*>{&right, &left}));
    EXPECT_TRUE(At(W * 0.25f, H * 0.5f).Reddish());
    EXPECT_TRUE(At(W * 0.75f, H * 0.5f).Reddish());
    EXPECT_TRUE(At(W * 0.05f, H * 0.5f).Near(SKY));
    EXPECT_TRUE(At(W * 0.95f, H * 0.5f).Near(Color::Black()));
    EXPECT_EQ(TheRenderer().Stats().drawCalls, 2);
}

} // namespace
