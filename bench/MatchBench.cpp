// Headless match speed: a whole match between the default fleets (game seconds per wall
// second), and the cost of one fixed step of a crowded match.
#include "Engine/Core/Random.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/HeadlessMatches.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{

struct Match
{
    Engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<Engine::Application> app;
    Game::MatchScenes::MatchObjects objects;

    explicit Match(uint64_t seed, double frameSeconds = 0.02)
    {
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
        Game::Services::Set<Game::IShipFleets>(std::make_shared<Game::ResourceShipFleets>(4));
        Engine::Random::Seed(seed);
        auto headless = std::make_unique<Engine::HeadlessBackend>(frameSeconds);
        backend = headless.get();
        app = std::make_unique<Engine::Application>(std::move(headless));
        // The simulation as the headless game runs it: no meshes, particles or bars.
        Game::Visuals::SetEnabled(false);
        Game::MatchScenes::RegisterContent();
        app->GetWorld().BuildGroup(
            [&]
            {
                objects = Game::MatchScenes::Build(Game::MatchScenes::DefaultAssets(),
                                                   Game::MatchScenes::GameplayLayout());
                Game::MatchScenes::AddAutopilot(objects, [this](const Engine::PointerEvent& e)
                                                { backend->QueuePointer(e); })
                    .Seed(seed);
            });
    }
    ~Match()
    {
        app.reset();
        Game::Services::Clear();
    }
};

void BM_WholeMatch(benchmark::State& state)
{
    uint64_t seed = 1;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    // Frames as the headless program runs them: several fixed steps each.
    constexpr double frameSeconds = Game::HeadlessMatches::FRAME_SECONDS;
    const auto framesPerSecond = static_cast<int64_t>(1.0 / frameSeconds + 0.5);
    for (auto _ : state)
    {
        Match match(seed++, frameSeconds);
        const auto start = std::chrono::steady_clock::now();
        int64_t frames = 0;
        while (!Game::IsMatchOver() && frames < framesPerSecond * 600)
            frames += match.app->RunFrames(framesPerSecond);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += static_cast<double>(frames) * frameSeconds;
    }
    state.counters["gameSecondsPerMatch"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["realTimeFactor"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->Iterations(10);

// A sea full of ships (both sides, all catalogue hulls) fighting: one frame of one fixed step,
// or a frame of the headless program (three fixed steps). The fight thins the crowd out, so
// it is built again (off the clock) every couple of game seconds.
std::unique_ptr<Match> Crowd(int perSide, double frameSeconds)
{
    auto match = std::make_unique<Match>(99, frameSeconds);
    const auto& assets = Game::MatchScenes::DefaultAssets();
    const auto fleet = Game::ResourceShipFleets::LoadFleet("PlayerShips", 4);
    const auto enemy = Game::ResourceShipFleets::LoadFleet("EnemyShips", 4);
    for (int i = 0; i < perSide; ++i)
    {
        const float x = -7.0f + 14.0f * static_cast<float>(i % 8) / 7.0f;
        const float z = 2.0f + 2.0f * static_cast<float>(i / 8);
        Game::Operations::InstantiateShip(fleet[static_cast<size_t>(i) % fleet.size()], *assets.ships,
                                          match->objects.linking->ships.Get(), {x, 0.0f, -z},
                                          Engine::IdentityRotation, Game::PlayerId::LocalPlayer, false);
        Game::Operations::InstantiateShip(
            enemy[static_cast<size_t>(i) % enemy.size()], *assets.ships, match->objects.linking->ships.Get(),
            {x, 0.0f, z}, Engine::EulerDegrees(0.0f, 180.0f, 0.0f), Game::PlayerId::Bot, false);
    }
    match->app->RunFrames(static_cast<int64_t>(1.0 / frameSeconds)); // a second: settled and fighting
    return match;
}

void Crowded(benchmark::State& state, double frameSeconds)
{
    const int perSide = static_cast<int>(state.range(0));
    const auto framesPerCrowd = static_cast<int64_t>(2.0 / frameSeconds);
    std::unique_ptr<Match> match;
    int64_t framesLeft = 0;
    double bodies = 0.0;
    double joints = 0.0;
    for (auto _ : state)
    {
        if (framesLeft == 0)
        {
            state.PauseTiming();
            match.reset();
            match = Crowd(perSide, frameSeconds);
            framesLeft = framesPerCrowd;
            state.ResumeTiming();
        }
        match->app->RunFrame();
        --framesLeft;
        const auto& physics = match->app->GetWorld().GetSystem<Engine::PhysicsWorld>();
        bodies += physics.BodyCount();
        joints += physics.JointCount();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["ships"] = 2.0 * perSide;
    // What a frame worked on, on average: bodies in the world and the welds among them.
    state.counters["bodies"] = bodies / frames;
    state.counters["joints"] = joints / frames;
}

void BM_CrowdedStep(benchmark::State& state)
{
    Crowded(state, 0.02);
}
BENCHMARK(BM_CrowdedStep)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_CrowdedHeadlessFrame(benchmark::State& state)
{
    Crowded(state, Game::HeadlessMatches::FRAME_SECONDS);
}
BENCHMARK(BM_CrowdedHeadlessFrame)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
