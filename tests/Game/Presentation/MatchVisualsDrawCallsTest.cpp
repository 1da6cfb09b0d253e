// The match's draw calls do not grow with its ships: parts of one shape share a mesh and
// the renderer draws each shape once, instanced, whatever the number of ships carrying it.
// Renders the game's own match scene offscreen with crowds of different sizes.
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/Renderer.h"
#include "Engine/UI/CanvasRenderer.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Presentation/GlobalCamera.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

struct FrameCalls
{
    int world = 0;
    int ui = 0;
    int instances = 0;
};

class MatchVisualsDrawCallsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Game::GlobalCamera::SetInstance(nullptr);
        Game::ObjectTracker::Clear();
        Game::Services::Clear();
        Engine::Screen::SetSize(1280, 720);
    }

    // A fresh match with `perSide` ships of each side on the strip, drawn for a few frames
    // (before the first shots, so that every crowd shows the same kinds of things).
    static FrameCalls DrawMatch(int perSide, std::string& skipReason)
    {
        std::string error;
        Engine::SdlBackendOptions options{"Draw calls", 320, 240, false, false, true};
        // Frames of a fixed length: on a slow build the wall clock would let the crowds reach
        // their first shots within the frames drawn.
        options.frameSeconds = 0.02;
        auto backend = Engine::SdlBackend::Create(options, &error);
        if (!backend)
        {
            skipReason = "no OpenGL context through SDL on this machine: " + error;
            return {};
        }
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
        Game::Services::Set<Game::IShipFleets>(std::make_shared<Game::ResourceShipFleets>(4));
        Engine::Random::Seed(3);
        Engine::Application app(std::move(backend));
        Game::MatchScenes::RegisterContent();
        Game::MatchScenes::MatchObjects match;
        app.GetWorld().BuildGroup(
            [&]
            {
                match = Game::MatchScenes::Build(Game::MatchScenes::DefaultAssets(),
                                                 Game::MatchScenes::GameplayLayout());
            });
        const auto& assets = Game::MatchScenes::DefaultAssets();
        const auto fleet = Game::ResourceShipFleets::LoadFleet("PlayerShips", 4);
        const auto enemy = Game::ResourceShipFleets::LoadFleet("EnemyShips", 4);
        for (int i = 0; i < perSide; ++i)
        {
            const float x = -9.0f + 18.0f * static_cast<float>(i % 10) / 9.0f;
            const float z = 2.0f + 1.2f * static_cast<float>(i / 10);
            Game::Operations::InstantiateShip(fleet[static_cast<size_t>(i) % fleet.size()], *assets.ships,
                                              match.linking->ships.Get(), {x, 0.0f, -z},
                                              Engine::IdentityRotation, Game::PlayerId::LocalPlayer, false);
            Game::Operations::InstantiateShip(
                enemy[static_cast<size_t>(i) % enemy.size()], *assets.ships, match.linking->ships.Get(),
                {x, 0.0f, z}, Engine::EulerDegrees(0.0f, 180.0f, 0.0f), Game::PlayerId::Bot, false);
        }
        app.RunFrames(5);
        const auto& stats = app.GetWorld().GetSystem<Engine::Renderer>().Stats();
        return {stats.drawCalls, app.GetWorld().GetSystem<Engine::CanvasRenderer>().DrawCallsLastFrame(),
                stats.instances};
    }
};

TEST_F(MatchVisualsDrawCallsTest, CallsDoNotGrowWithTheShips)
{
    std::string skip;
    const FrameCalls few = DrawMatch(8, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    Game::Services::Clear();
    const FrameCalls many = DrawMatch(80, skip);

    // The crowd is really drawn: ten times the ships, many more instances.
    EXPECT_GT(many.instances, few.instances + 72 * 5);
    EXPECT_EQ(many.world, few.world);
    EXPECT_EQ(many.ui, few.ui);
    EXPECT_LE(many.world + many.ui, 40);
}

} // namespace
