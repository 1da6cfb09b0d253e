// Ships' small round parts carry a simpler mesh for when they are small on screen. On the
// match camera of a desktop window the saw blades keep their edge; on a small screen they
// lose it; each of a cannon's cylinders goes simpler only where its outline strays under half a
// pixel from the full one's.
#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Game/Match/Ship.h"
#include "tests/Game/Match/MatchFixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace Testing
{
namespace
{

class MatchVisualsDetailTest : public MatchTest
{
protected:
    ~MatchVisualsDetailTest() override { Engine::Screen::SetSize(1280, 720); }

    // The renderers with a simpler mesh under `root`, and the mesh each draws now.
    std::vector<std::pair<Engine::MeshRenderer*, const Engine::Mesh*>> Choices(Engine::GameObject& root)
    {
        std::vector<Engine::MeshRenderer*> renderers;
        root.GetComponentsInChildren(renderers);
        std::vector<std::pair<Engine::MeshRenderer*, const Engine::Mesh*>> choices;
        for (Engine::MeshRenderer* r : renderers)
        {
            if (!r->LowDetailMesh())
                continue;
            const Engine::Matrix4 model = r->GetTransform().LocalToWorldMatrix();
            const float perUnit = m_match.camera->PixelsPerUnitAt(r->GetTransform().Position());
            choices.emplace_back(r, r->MeshToDraw(model, perUnit));
        }
        return choices;
    }
};

TEST_F(MatchVisualsDetailTest, SmallPartsGoSimplerOnlyWhereItDoesNotShow)
{
    BuildMatch();
    Game::Ship* sawShip = Launch(Def(SKIFF, {{SAW, 0}}), {-2.0f, 0.0f, -2.0f}, Game::PlayerId::LocalPlayer);
    Game::Ship* gunShip =
        Launch(Def(FRIGATE, {{CANNON, 0}}), {2.0f, 0.0f, -2.0f}, Game::PlayerId::LocalPlayer);
    ASSERT_TRUE(sawShip && gunShip);
    const struct
    {
        int width, height;
        bool sawEdge; // the blade's edge drawn
    } screens[] = {{1280, 720, true}, {2400, 1080, true}, {320, 180, false}};
    std::set<const Engine::Mesh*> levels; // the cannon's meshes drawn on the screens
    for (const auto& screen : screens)
    {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        Engine::Screen::SetSize(screen.width, screen.height);
        RunFrames(1); // the camera refits
        int saws = 0, guns = 0;
        auto choices = Choices(sawShip->GetGameObject());
        for (const auto& choice : Choices(gunShip->GetGameObject()))
            choices.push_back(choice);
        for (const auto& [renderer, drawn] : choices)
        {
            const std::string& shape = renderer->GetMesh()->Name();
            const Engine::Vector3 scale = renderer->GetTransform().LossyScale();
            const float perUnit = m_match.camera->PixelsPerUnitAt(renderer->GetTransform().Position());
            if (shape == "SawBlade")
            {
                ++saws;
                EXPECT_EQ(drawn == renderer->LowDetailMesh().get(), !screen.sawEdge)
                    << renderer->GetGameObject().Name();
            }
            else if (shape == "Gun")
            {
                ++guns;
                // Base (radius 0.2) and barrel (0.07) are one mesh, each with 10 sides and 6 in the
                // simpler one: a part's outlines stand apart by the difference of their edges'
                // distances from the axis, times its radius. The thin barrel goes simpler first
                // (the simpler mesh), the base with it later (the still simpler one).
                const auto apart = [&](float radius) {
                    return (std::cos(3.14159265f / 10.0f) - std::cos(3.14159265f / 6.0f)) * radius * scale.x *
                           perUnit;
                };
                const Engine::Mesh* expected = apart(0.2f) < 0.4f    ? renderer->LowerDetailMesh().get()
                                               : apart(0.07f) < 0.4f ? renderer->LowDetailMesh().get()
                                                                     : renderer->GetMesh().get();
                EXPECT_EQ(drawn, expected)
                    << "base " << apart(0.2f) << " px, barrel " << apart(0.07f) << " px";
                ASSERT_TRUE(renderer->LowerDetailMesh());
                EXPECT_LT(renderer->LowerDetailMesh()->TriangleCount(),
                          renderer->LowDetailMesh()->TriangleCount());
                EXPECT_LT(renderer->LowDetailMesh()->TriangleCount(), renderer->GetMesh()->TriangleCount());
                levels.insert(drawn);
            }
        }
        EXPECT_EQ(saws, 1);
        EXPECT_EQ(guns, 1) << "the cannon's base and barrel, merged";
    }
    EXPECT_GE(levels.size(), 2u) << "the screens show the cannon at more than one detail";
}

} // namespace
} // namespace Testing
