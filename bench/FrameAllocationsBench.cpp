// Heap allocations of a match frame in steady state, headless (the simulation as the headless
// program runs it: frames of 0.06 s, three fixed steps each, no visuals) and windowed
// (offscreen on Mesa's software GL, frames of 1/60 s, with meshes, effects and the interface
// drawn). Goals: 0 per frame in both.
//
// A steady frame is one of the match in play, after its first SETTLE_FRAMES frames: both
// fleets launched and fighting, the autopilot dragging docked ships out through the real
// input path (previews and launches), the bot deciding and launching, cannons firing and
// balls hitting, boats rocking in their docks, ships sinking; the engine's lists and pools
// have grown to the match's size. Start-up, scene loads and the end of the match are not
// steady frames. Each seed is its own match.
//
// Counted per frame, for each mode and seed:
//   allocs/frame, maxAllocs, zeroFrames  operator new (every form) made by any code: the mean,
//                                        the worst frame and the share of frames with none
//                                        (windowed, this includes the LLVM inside Mesa's
//                                        llvmpipe when it compiles a shader)
//   heapCalls/frame, maxHeapCalls        every C heap call (malloc, calloc, realloc, aligned),
//                                        those under operator new included: also Bullet's own
//                                        allocator, and windowed the GL driver's
// and at the end, over the seeds, min / median / max of each figure.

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
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int SETTLE_FRAMES = 60; // the fleets launched and fighting; pools and buffers grown
constexpr int SEEDS = 5;          // matches measured in each mode: seeds 1 to SEEDS

// The match scene with the autopilot at the local side, on either backend.
struct Match
{
    std::unique_ptr<Engine::Application> app;
    Game::MatchScenes::MatchObjects objects;

    Match(std::unique_ptr<Engine::IPlatformBackend> backend,
          std::function<void(const Engine::PointerEvent&)> sink, uint64_t seed)
    {
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
        Game::Services::Set<Game::IShipFleets>(std::make_shared<Game::ResourceShipFleets>(4));
        Engine::Random::Seed(seed);
        app = std::make_unique<Engine::Application>(std::move(backend));
        Game::MatchScenes::RegisterContent();
        app->GetWorld().BuildGroup(
            [&]
            {
                objects = Game::MatchScenes::Build(Game::MatchScenes::DefaultAssets(),
                                                   Game::MatchScenes::GameplayLayout());
                Game::MatchScenes::AddAutopilot(objects, std::move(sink)).Seed(seed);
            });
        app->RunFrames(SETTLE_FRAMES);
    }
    ~Match()
    {
        app.reset();
        Game::Services::Clear();
    }
};

struct Figures
{
    double allocsPerFrame = 0.0;
    double maxAllocs = 0.0;
    double zeroFrames = 0.0;
    double heapCallsPerFrame = 0.0;
    double maxHeapCalls = 0.0;
};

// Mode name -> the figures of each seed, for the summary.
std::map<std::string, std::vector<Figures>>& Results()
{
    static std::map<std::string, std::vector<Figures>> results;
    return results;
}

void CountFrames(benchmark::State& state, Match& match, const char* mode)
{
    int64_t total = 0;
    int64_t worst = 0;
    int64_t zero = 0;
    int64_t heapTotal = 0;
    int64_t heapWorst = 0;
    for (auto _ : state)
    {
        if (Game::IsMatchOver())
        {
            state.SkipWithError("the match ended during the measurement");
            return;
        }
        const int64_t before = Bench::AllocationCount();
        const int64_t heapBefore = Bench::HeapCallCount();
        match.app->RunFrame();
        const int64_t made = Bench::AllocationCount() - before;
        const int64_t heapMade = Bench::HeapCallCount() - heapBefore;
        total += made;
        worst = std::max(worst, made);
        zero += made == 0;
        heapTotal += heapMade;
        heapWorst = std::max(heapWorst, heapMade);
    }
    const auto frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    Figures figures;
    figures.allocsPerFrame = static_cast<double>(total) / frames;
    figures.maxAllocs = static_cast<double>(worst);
    figures.zeroFrames = static_cast<double>(zero) / frames;
    figures.heapCallsPerFrame = static_cast<double>(heapTotal) / frames;
    figures.maxHeapCalls = static_cast<double>(heapWorst);
    state.counters["allocs/frame"] = figures.allocsPerFrame;
    state.counters["maxAllocs"] = figures.maxAllocs;
    state.counters["zeroFrames"] = figures.zeroFrames;
    state.counters["heapCalls/frame"] = figures.heapCallsPerFrame;
    state.counters["maxHeapCalls"] = figures.maxHeapCalls;
    Results()[mode].push_back(figures);
}

void BM_HeadlessFrame(benchmark::State& state)
{
    Game::Visuals::SetEnabled(false);
    Engine::ParticleSystem::SetParticlesShown(false); // as the headless program runs
    auto backend = std::make_unique<Engine::HeadlessBackend>(Game::HeadlessMatches::FRAME_SECONDS);
    Engine::HeadlessBackend* headless = backend.get();
    Match match(
        std::move(backend), [headless](const Engine::PointerEvent& e) { headless->QueuePointer(e); },
        static_cast<uint64_t>(state.range(0)));
    CountFrames(state, match, "headless");
}
BENCHMARK(BM_HeadlessFrame)->DenseRange(1, SEEDS)->Iterations(300)->Unit(benchmark::kMicrosecond);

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
    Match match(
        std::move(backend), [window](const Engine::PointerEvent& e) { window->QueuePointer(e); },
        static_cast<uint64_t>(state.range(0)));
    CountFrames(state, match, "windowed");
}
BENCHMARK(BM_WindowedFrame)->DenseRange(1, SEEDS)->Iterations(300)->Unit(benchmark::kMillisecond);

void PrintSpread(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    std::printf("  %-16s %8.3f / %8.3f / %8.3f\n", name, values.front(), median, values.back());
}

// Over the seeds of each mode: min / median / max of each figure.
void PrintSummary()
{
    for (const auto& [mode, runs] : Results())
    {
        if (runs.empty())
            continue;
        std::printf("%s, %zu matches (min / median / max):\n", mode.c_str(), runs.size());
        auto column = [&runs](double Figures::*field)
        {
            std::vector<double> values;
            for (const Figures& f : runs)
                values.push_back(f.*field);
            return values;
        };
        PrintSpread("allocs/frame", column(&Figures::allocsPerFrame));
        PrintSpread("maxAllocs", column(&Figures::maxAllocs));
        PrintSpread("zeroFrames", column(&Figures::zeroFrames));
        PrintSpread("heapCalls/frame", column(&Figures::heapCallsPerFrame));
        PrintSpread("maxHeapCalls", column(&Figures::maxHeapCalls));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless told otherwise: no display is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
