/*
 * Checks how a renderer picks what it draws: whose material, which level of detail, and that
 * nothing is drawn without a graphics context. MakeBox puts box renderers into the world that the
 * WorldTest fixture provides, and the tests then question the renderer or a material directly. The
 * last test runs frames instead, and reads the draw statistics and a camera hook to see that they
 * stay at zero.
 */
#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "tests/Support/TestWorld.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace Engine;

namespace
{

class MeshRendererTest : public Testing::WorldTest
{
protected:
    MeshRenderer& MakeBox(std::shared_ptr<Material> material)
    {
        return GameObject::Create("Box").AddComponent<MeshRenderer>(Primitives::Box(), std::move(material));
    }
};

TEST_F(MeshRendererTest, GetMaterialGivesThisRendererItsOwnCopyOnce)
{
    auto shared = std::make_shared<Material>(ShaderKind::Lit, Color{1, 0, 0, 1}, "Hull");
    // Two renderers start from one material, so a colour set through a's copy would show in b, or
    // in the shared material, if the copy were not separate.
    MeshRenderer& a = MakeBox(shared);
    MeshRenderer& b = MakeBox(shared);
    EXPECT_FALSE(a.HasOwnMaterial());
    Material* own = a.GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(a.GetMaterial(), own) << "the copy is made once";
    EXPECT_TRUE(a.HasOwnMaterial());
    own->SetColor({0, 1, 0, 1});
    EXPECT_EQ(shared->GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b.SharedMaterial().get(), shared.get());
    EXPECT_EQ(own->Name(), "Hull");
    // The box was given a single material, so index 3 has none: the answer is null, not a copy of
    // another one.
    EXPECT_EQ(a.GetMaterial(3), nullptr);
}

// The simpler mesh is drawn only while the renderer's bounding sphere (the mesh's, scaled with
// the object) is under its threshold on screen.
TEST_F(MeshRendererTest, LowDetailIsDrawnOnlyBelowItsSizeOnScreen)
{
    auto low = Primitives::Sphere(0.5f, 0);
    MeshRenderer& box = MakeBox(std::make_shared<Material>());
    box.SetLowDetail(low, 10.0f); // the unit box's sphere: radius 0.866
    // Radius times pixels per unit is held against 10: 0.866 * 11.6 = 10.05 keeps the box, 0.866 *
    // 11.5 = 9.96 takes the simpler mesh. Narrowing x alone to 0.2 keeps the box at 20 px, so the
    // smallest axis does not decide the size; halving all three gives 8.66 and the simpler mesh.
    const struct
    {
        Vector3 scale;
        float pixelsPerUnit;
        bool low;
    } cases[] = {{Vector3(1.0f), 20.0f, false},      {Vector3(1.0f), 10.0f, true},
                 {Vector3(1.0f), 11.6f, false},      {Vector3(1.0f), 11.5f, true},
                 {{0.2f, 1.0f, 1.0f}, 20.0f, false}, {Vector3(0.5f), 20.0f, true},
                 {Vector3(1.0f), 0.0f, true}};
    for (const auto& c : cases)
    {
        const Matrix4 model = glm::scale(Matrix4(1.0f), c.scale);
        EXPECT_EQ(box.MeshToDraw(model, c.pixelsPerUnit), c.low ? low.get() : box.GetMesh().get())
            << c.scale.x << "," << c.scale.y << "," << c.scale.z << " at " << c.pixelsPerUnit << " px";
    }
    MeshRenderer& plain = MakeBox(std::make_shared<Material>());
    EXPECT_EQ(plain.MeshToDraw(Matrix4(1.0f), 0.001f), plain.GetMesh().get()) << "no simpler mesh: the mesh";

    // A still simpler mesh under a smaller radius: 8.66 px at 10 px per unit.
    auto lower = Primitives::Sphere(0.5f, 0);
    // Built with the same arguments as low but a separate object: the results are compared by
    // pointer, so the two levels can still be told apart.
    box.SetLowerDetail(lower, 5.0f);
    // With thresholds 10 and 5, 0.866 * 5.8 = 5.02 still draws low and 0.866 * 5.7 = 4.94 goes on
    // to lower.
    const struct
    {
        float pixelsPerUnit;
        const Mesh* drawn;
    } levels[] = {{20.0f, box.GetMesh().get()}, {11.5f, low.get()}, {5.8f, low.get()}, {5.7f, lower.get()}};
    for (const auto& level : levels)
        EXPECT_EQ(box.MeshToDraw(Matrix4(1.0f), level.pixelsPerUnit), level.drawn)
            << level.pixelsPerUnit << " px";
}

TEST_F(MeshRendererTest, MaterialsKeepNamedColoursAndNumbers)
{
    Material water(ShaderKind::Water, {0, 0.3f, 0.8f, 1});
    EXPECT_EQ(water.GetColor(Material::MainColor), (Color{0, 0.3f, 0.8f, 1}));
    water.SetColor(Material::MainColor, Color::Black());
    EXPECT_EQ(water.GetColor(), Color::Black());
    EXPECT_FALSE(water.HasColor(Material::CrestColor));
    water.SetColor(Material::CrestColor, {0.9f, 0.9f, 1, 1});
    EXPECT_EQ(water.GetColor(Material::CrestColor), (Color{0.9f, 0.9f, 1, 1}));
    // The second argument is what comes back while the number is unset; after SetFloat the stored
    // value wins, and a clone carries it along.
    EXPECT_FLOAT_EQ(water.GetFloat(Material::WaveHeight, 0.15f), 0.15f);
    water.SetFloat(Material::WaveHeight, 0.4f);
    EXPECT_FLOAT_EQ(water.Clone()->GetFloat(Material::WaveHeight), 0.4f);
    EXPECT_FALSE(water.IsTransparent());
    // Transparency follows the main colour's alpha, so changing the colour is enough to switch it.
    water.SetColor(Color::Black().WithAlpha(0.5f));
    EXPECT_TRUE(water.IsTransparent());
}

// Headless: the components register, the renderer exists, yet no GL is touched and nothing
// is counted as drawn.
TEST_F(MeshRendererTest, WithoutAContextTheRendererDrawsNothing)
{
    GameObject& cameraObject = GameObject::Create("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    MakeBox(std::make_shared<Material>());
    Renderer* renderer = World().FindSystem<Renderer>();
    ASSERT_NE(renderer, nullptr);
    int hooks = 0;
    // The hook list is static and the lambda holds a reference to the local counter, so the hook
    // must be removed before this test returns.
    const int id = Camera::onPreRender.Add([&](Camera&) { ++hooks; });
    RunFrames(3);
    Camera::onPreRender.Remove(id);
    EXPECT_EQ(renderer->Stats().drawCalls, 0);
    EXPECT_EQ(renderer->Stats().cameras, 0);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(renderer->Cameras().size(), 1u);
    camera.SetEnabled(false);
    EXPECT_TRUE(renderer->Cameras().empty()) << "a disabled camera leaves the list";
}

} // namespace
