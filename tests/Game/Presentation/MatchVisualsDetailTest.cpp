// Ships' small round parts carry a simpler mesh for when they are small on screen. On the
// match camera of a desktop window the saw blades keep their edge; on a small screen they
// lose it; a cannon's simpler cylinders are drawn only where their outlines stray under half a
// pixel from the full ones'.
#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Game/Match/Ship.h"
#include "tests/Game/Match/MatchFixture.h"

#include <cmath>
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

    // The renderers with a simpler mesh under `root`, and whether each draws it now.
    std::vector<std::pair<Engine::MeshRenderer*, bool>> Choices(Engine::GameObject& root)
    {
        std::vector<Engine::MeshRenderer*> renderers;
        root.GetComponentsInChildren(renderers);
        std::vector<std::pair<Engine::MeshRenderer*, bool>> choices;
        for (Engine::MeshRenderer* r : renderers)
        {
            if (!r->LowDetailMesh())
                continue;
            const Engine::Matrix4 model = r->GetTransform().LocalToWorldMatrix();
            const float perUnit = m_match.camera->PixelsPerUnitAt(r->GetTransform().Position());
            choices.emplace_back(r, r->MeshToDraw(model, perUnit) == r->LowDetailMesh().get());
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
    for (const auto& screen : screens)
    {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        Engine::Screen::SetSize(screen.width, screen.height);
        RunFrames(1); // the camera refits
        int saws = 0, guns = 0;
        auto choices = Choices(sawShip->GetGameObject());
        for (const auto& choice : Choices(gunShip->GetGameObject()))
            choices.push_back(choice);
        for (const auto& [renderer, low] : choices)
        {
            const std::string& shape = renderer->GetMesh()->Name();
            const Engine::Vector3 scale = renderer->GetTransform().LossyScale();
            const float perUnit = m_match.camera->PixelsPerUnitAt(renderer->GetTransform().Position());
            if (shape == "SawBlade")
            {
                ++saws;
                EXPECT_EQ(low, !screen.sawEdge) << renderer->GetGameObject().Name();
            }
            else if (shape == "Gun")
            {
                ++guns;
                // Base and barrel are one mesh, each with 10 sides and 6 in the simpler one: their
                // outlines stand apart by the difference of their edges' distances from the axis,
                // times the radius; the base's (0.2) is the wider, so it decides for both.
                const float apart =
                    (std::cos(3.14159265f / 10.0f) - std::cos(3.14159265f / 6.0f)) * 0.2f * scale.x * perUnit;
                EXPECT_EQ(low, apart < 0.4f) << renderer->GetGameObject().Name() << " " << apart << " px";
            }
        }
        EXPECT_EQ(saws, 1);
        EXPECT_EQ(guns, 1) << "the cannon's base and barrel, merged";
    }
}

} // namespace
} // namespace Testing
