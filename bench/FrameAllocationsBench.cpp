// Heap allocations of a match frame in steady state, headless (the simulation as the headless
// program runs it: three fixed steps a frame, no visuals) and windowed (offscreen on Mesa's
// software GL, with meshes, effects and the interface drawn). Every operator new of the
// program is counted; the GL driver's own C allocations (malloc) are not, so the windowed
// figure is the game's and the engine's outside the driver. Goals: 0 per frame in both.
//
// Reported per frame: allocs/frame (mean), maxAllocs (the worst frame) and zeroFrames (the
// share of frames that allocated nothing).

#include "Engine/Core/Random.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/ParticleSystem.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/HeadlessMatches.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

constexpr uint64_t SEED = 5;
constexpr int SETTLE_FRAMES = 60; // the fleets launched and fighting; pools and buffers grown

// The match scene with the autopilot at the local side, on either backend.
struct Match
{
    std::unique_ptr<Engine::Application> app;
    Game::MatchScenes::MatchObjects objects;

    Match(std::unique_ptr<Engine::IPlatformBackend> backend,
          std::function<void(const Engine::PointerEvent&)> sink)
    {
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
        Game::Services::Set<Game::IShipFleets>(std::make_shared<Game::ResourceShipFleets>(4));
        Engine::Random::Seed(SEED);
        app = std::make_unique<Engine::Application>(std::move(backend));
        Game::MatchScenes::RegisterContent();
        app->GetWorld().BuildGroup(
            [&]
            {
                objects = Game::MatchScenes::Build(Game::MatchScenes::DefaultAssets(),
                                                   Game::MatchScenes::GameplayLayout());
                Game::MatchScenes::AddAutopilot(objects, std::move(sink)).Seed(SEED);
            });
        app->RunFrames(SETTLE_FRAMES);
    }
    ~Match()
    {
        app.reset();
        Game::Services::Clear();
    }
};

void CountFrames(benchmark::State& state, Match& match)
{
    int64_t total = 0;
    int64_t worst = 0;
    int64_t zero = 0;
    for (auto _ : state)
    {
        if (Game::IsMatchOver())
        {
            state.SkipWithError("the match ended during the measurement");
            break;
        }
        const int64_t before = Bench::AllocationCount();
        match.app->RunFrame();
        const int64_t made = Bench::AllocationCount() - before;
        total += made;
        worst = std::max(worst, made);
        zero += made == 0;
    }
    const auto frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["allocs/frame"] = static_cast<double>(total) / frames;
    state.counters["maxAllocs"] = static_cast<double>(worst);
    state.counters["zeroFrames"] = static_cast<double>(zero) / frames;
}

void BM_HeadlessFrame(benchmark::State& state)
{
    Game::Visuals::SetEnabled(false);
    Engine::ParticleSystem::SetParticlesShown(false); // as the headless program runs
    auto backend = std::make_unique<Engine::HeadlessBackend>(Game::HeadlessMatches::FRAME_SECONDS);
    Engine::HeadlessBackend* headless = backend.get();
    Match match(std::move(backend), [headless](const Engine::PointerEvent& e) { headless->QueuePointer(e); });
    CountFrames(state, match);
}
BENCHMARK(BM_HeadlessFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_WindowedFrame(benchmark::State& state)
{
    Game::Visuals::SetEnabled(true);
    Engine::ParticleSystem::SetParticlesShown(true);
    Engine::SdlBackendOptions options;
    options.hidden = true;
    options.vsync = false;
    options.frameSeconds = 1.0 / 60.0;
    std::string error;
    std::unique_ptr<Engine::SdlBackend> backend = Engine::SdlBackend::Create(options, &error);
    if (!backend)
    {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Engine::SdlBackend* window = backend.get();
    Match match(std::move(backend), [window](const Engine::PointerEvent& e) { window->QueuePointer(e); });
    CountFrames(state, match);
}
BENCHMARK(BM_WindowedFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless told otherwise: no display is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
