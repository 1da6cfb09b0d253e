// Heap allocations of a match frame in steady state, headless (the simulation as the headless
// program runs it: frames of 0.06 s, three fixed steps each, no visuals) and windowed
// (offscreen on Mesa's software GL, frames of 1/60 s, with meshes, effects and the interface
// drawn). Goals: 0 per frame in both, outside the GL driver.
//
// A steady frame is one of the match in play, after its first SETTLE_FRAMES frames: both
// fleets launched and fighting, the autopilot dragging docked ships out through the real
// input path (previews and launches), the bot deciding and launching, cannons firing and
// balls hitting, boats rocking in their docks, ships sinking; the engine's lists and pools
// have grown to the match's size. Start-up, scene loads and the end of the match are not
// steady frames. Each seed is its own match.
//
// Every allocation of a measured frame is attributed by its call stack: one with the GL driver
// on it (Mesa, the LLVM its software renderer compiles shaders with, the GL/EGL loaders) is
// counted apart from the program's own. Counted per frame, for each mode and seed:
//   allocs/frame, maxAllocs            the program's operator new (every form): mean, worst frame
//   heapCalls/frame, maxHeapCalls      the program's C heap calls (malloc, calloc, realloc,
//                                      aligned), those under operator new included, Bullet's too
//   zeroFrames                         the share of frames with neither
//   driverAllocs/frame, driverHeapCalls/frame   the same two inside the GL driver
// and at the end, over the seeds, min / median / max of each figure, then each frame that made
// an allocation of the program's own, with where the first of them came from.
//
// Options (before Google Benchmark's own): --allocation_stacks prints the stack of every such
// allocation (the project's frames and other libraries', the standard library's left out) instead
// of one line per allocation; --allocation_stacks=all prints every frame; --driver_stacks also
// lists the frames in which the GL driver's operator new ran (its LLVM compiling a shader) and
// the program's calls that led there.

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
#include <cstring>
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
    double heapCallsPerFrame = 0.0;
    double maxHeapCalls = 0.0;
    double zeroFrames = 0.0;
    double driverAllocsPerFrame = 0.0;
    double driverHeapCallsPerFrame = 0.0;
};

// A measured frame in which the program itself allocated (or, with --driver_stacks, the GL
// driver's operator new did).
struct AllocatingFrame
{
    std::string match; // mode and seed
    int64_t frame = 0; // counted from the first measured frame
    int64_t news = 0;
    int64_t heapCalls = 0;
    int64_t driverNews = 0;
    std::vector<Bench::RecordedAllocation> made; // as recorded (up to the recorder's bound)
    std::size_t dropped = 0;
};

int g_printStacks = 0;       // 1: --allocation_stacks (the standard library's frames left out), 2: =all
bool g_driverStacks = false; // --driver_stacks

// Mode name -> the figures of each seed, for the summary.
std::map<std::string, std::vector<Figures>>& Results()
{
    static std::map<std::string, std::vector<Figures>> results;
    return results;
}

std::vector<AllocatingFrame>& AllocatingFrames()
{
    static std::vector<AllocatingFrame> frames;
    return frames;
}

void CountFrames(benchmark::State& state, Match& match, const char* mode)
{
    int64_t news = 0, worstNews = 0, calls = 0, worstCalls = 0, zero = 0, driverNews = 0, driverCalls = 0;
    int64_t frame = 0;
    std::vector<AllocatingFrame> allocating;
    allocating.reserve(64);
    Bench::StartAttribution(true, g_driverStacks);
    for (auto _ : state)
    {
        if (Game::IsMatchOver())
        {
            Bench::StopAttribution();
            state.SkipWithError("the match ended during the measurement");
            return;
        }
        const Bench::AttributedCounts before = Bench::Attributed();
        match.app->RunFrame();
        const Bench::AttributedCounts after = Bench::Attributed();
        const int64_t madeNews = after.programNews - before.programNews;
        const int64_t madeCalls = after.programHeapCalls - before.programHeapCalls;
        news += madeNews;
        worstNews = std::max(worstNews, madeNews);
        calls += madeCalls;
        worstCalls = std::max(worstCalls, madeCalls);
        zero += madeNews == 0 && madeCalls == 0;
        driverNews += after.driverNews - before.driverNews;
        driverCalls += after.driverHeapCalls - before.driverHeapCalls;
        const int64_t madeDriverNews = after.driverNews - before.driverNews;
        if (madeNews != 0 || madeCalls != 0 || (g_driverStacks && madeDriverNews != 0))
        {
            // Taken between frames, with the attribution paused: the copy allocates.
            Bench::StopAttribution();
            AllocatingFrame record;
            record.frame = frame;
            record.news = madeNews;
            record.heapCalls = madeCalls;
            record.driverNews = madeDriverNews;
            record.made = Bench::TakeRecorded(&record.dropped);
            allocating.push_back(std::move(record));
            Bench::StartAttribution(true, g_driverStacks);
        }
        ++frame;
    }
    Bench::StopAttribution();
    const std::string matchName = std::string(mode) + " seed " + std::to_string(state.range(0));
    for (AllocatingFrame& record : allocating)
    {
        record.match = matchName;
        AllocatingFrames().push_back(std::move(record));
    }

    const auto frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    Figures figures;
    figures.allocsPerFrame = static_cast<double>(news) / frames;
    figures.maxAllocs = static_cast<double>(worstNews);
    figures.heapCallsPerFrame = static_cast<double>(calls) / frames;
    figures.maxHeapCalls = static_cast<double>(worstCalls);
    figures.zeroFrames = static_cast<double>(zero) / frames;
    figures.driverAllocsPerFrame = static_cast<double>(driverNews) / frames;
    figures.driverHeapCallsPerFrame = static_cast<double>(driverCalls) / frames;
    state.counters["allocs/frame"] = figures.allocsPerFrame;
    state.counters["maxAllocs"] = figures.maxAllocs;
    state.counters["heapCalls/frame"] = figures.heapCallsPerFrame;
    state.counters["maxHeapCalls"] = figures.maxHeapCalls;
    state.counters["zeroFrames"] = figures.zeroFrames;
    state.counters["driverAllocs/frame"] = figures.driverAllocsPerFrame;
    state.counters["driverHeapCalls/frame"] = figures.driverHeapCallsPerFrame;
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
    std::printf("  %-24s %8.3f / %8.3f / %8.3f\n", name, values.front(), median, values.back());
}

// A frame of the project's own sources, its path made relative to them; else empty.
std::string ProjectFrame(const std::string& line)
{
    const std::string root = NAVAL_SOURCE_DIR "/";
    const std::size_t at = line.find(" at " + root);
    if (at == std::string::npos)
        return {};
    return line.substr(0, at) + " at " + line.substr(at + 4 + root.size());
}

// Paths inside the project shortened, others (the standard library's headers) to their name.
std::string Shortened(const std::string& line)
{
    if (std::string own = ProjectFrame(line); !own.empty())
        return own;
    const std::size_t at = line.find(" at /");
    const std::size_t slash = line.rfind('/');
    return at == std::string::npos ? line : line.substr(0, at) + " at " + line.substr(slash + 1);
}

// The first frame of the project's own code that is not the block pool handing out memory:
// where the allocation was asked for.
std::string Site(const std::vector<std::string>& stack)
{
    bool pool = false;   // the block pool reached for the heap: a size over its largest block
    bool refill = false; // or a new chunk of blocks
    for (const std::string& line : stack)
    {
        std::string own = ProjectFrame(line);
        if (own.find("Engine/Core/BlockPool") != std::string::npos)
        {
            pool = true;
            refill = refill || own.find("Refill") != std::string::npos;
        }
        else if (!own.empty())
            return (refill ? "a block pool chunk, for "
                    : pool ? "a block over the pool's sizes, for "
                           : "") +
                   own;
    }
    return stack.empty() ? std::string("(no stack)") : Shortened(stack.front());
}

void PrintAllocatingFrames()
{
    const std::vector<AllocatingFrame>& frames = AllocatingFrames();
    std::printf("steady frames with allocations of the program's own%s: %zu\n",
                g_driverStacks ? " or of the GL driver's operator new" : "", frames.size());
    for (const AllocatingFrame& f : frames)
    {
        std::printf("  %s, frame %lld: %lld operator new, %lld heap calls", f.match.c_str(),
                    static_cast<long long>(f.frame), static_cast<long long>(f.news),
                    static_cast<long long>(f.heapCalls));
        if (g_driverStacks)
            std::printf("; %lld operator new inside the GL driver", static_cast<long long>(f.driverNews));
        std::printf("\n");
        std::map<std::string, int> driverSites; // the driver's, by where the program called it
        for (const Bench::RecordedAllocation& made : f.made)
        {
            if (made.driver)
            {
                ++driverSites[Site(Bench::DescribeStack(made))];
                continue;
            }
            const std::vector<std::string> stack = Bench::DescribeStack(made);
            std::printf("    %s of %zu bytes%s from %s\n", made.heapCall ? "heap call" : "operator new",
                        made.bytes, made.mainThread ? "" : " (another thread)", Site(stack).c_str());
            if (!g_printStacks)
                continue;
            for (const std::string& line : stack)
            {
                if (g_printStacks < 2 && ProjectFrame(line).empty() &&
                    line.find(" at ??") == std::string::npos)
                    continue; // the standard library's containers; frames of other libraries stay
                std::printf("        %s\n", Shortened(line).c_str());
                if (line.find("Engine::Application::RunFrame") != std::string::npos)
                    break; // the bench's own frames below
            }
        }
        for (const auto& [site, count] : driverSites)
            std::printf("    %d operator new inside the GL driver, called from %s\n", count, site.c_str());
        if (f.dropped > 0)
            std::printf("    and %zu more not recorded\n", f.dropped);
    }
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
        PrintSpread("heapCalls/frame", column(&Figures::heapCallsPerFrame));
        PrintSpread("maxHeapCalls", column(&Figures::maxHeapCalls));
        PrintSpread("zeroFrames", column(&Figures::zeroFrames));
        PrintSpread("driverAllocs/frame", column(&Figures::driverAllocsPerFrame));
        PrintSpread("driverHeapCalls/frame", column(&Figures::driverHeapCallsPerFrame));
    }
    const std::vector<std::string> modules = Bench::DriverModules();
    std::printf("GL driver modules:");
    for (const std::string& module : modules)
        std::printf(" %s", module.substr(module.rfind('/') + 1).c_str());
    std::printf("%s\n", modules.empty() ? " (none loaded)" : "");
    PrintAllocatingFrames();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless told otherwise: no display is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--allocation_stacks") == 0)
            g_printStacks = 1;
        else if (std::strcmp(argv[i], "--allocation_stacks=all") == 0)
            g_printStacks = 2;
        else if (std::strcmp(argv[i], "--driver_stacks") == 0)
            g_driverStacks = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
