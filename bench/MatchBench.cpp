// Headless match speed: a whole match between the default fleets (game seconds per wall
// second), the cost of one fixed step of a crowded match, and a balance run of the program
// (wall and CPU per match, the forked match processes included).
#include "Engine/Core/Random.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/HeadlessMatches.h"
#include "Game/Frame/Program.h"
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// A balance run as designers start it: `--headless --matches N --seed 1 --jobs J`, in a
// process of its own (as the program runs, forking one process per match). Every repetition
// plays the same matches. The iteration time is the run's wall time per match; cpuPerMatch
// counts user and system time of the run and of every match process it forked.
constexpr int BALANCE_MATCHES = 150;

[[nodiscard]] double Seconds(const timeval& t) noexcept
{
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

void BM_BalanceRun(benchmark::State& state)
{
    const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    char folder[] = "/tmp/naval-balance-bench-XXXXXX";
    if (!::mkdtemp(folder))
    {
        state.SkipWithError("no temporary data folder");
        return;
    }
    const std::string matches = std::to_string(BALANCE_MATCHES);
    const std::string jobsText = std::to_string(jobs);
    const std::vector<std::string_view> arguments{"--headless", "--matches", matches,      "--seed", "1",
                                                  "--jobs",     jobsText,    "--data-dir", folder};
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const pid_t run = ::fork();
        if (run == 0)
        {
            std::ofstream sink("/dev/null");
            ::_exit(Game::RunProgram(arguments, sink, sink));
        }
        int status = 0;
        rusage usage{};
        const bool reaped = run > 0 && ::wait4(run, &status, 0, &usage) == run;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the balance run failed");
            break;
        }
        // A reaped process's usage holds that of the children it waited for: the matches.
        cpuSeconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        state.SetIterationTime(wall.count() / BALANCE_MATCHES);
    }
    std::filesystem::remove_all(folder);
    const double played = static_cast<double>(state.iterations()) * BALANCE_MATCHES;
    state.counters["jobs"] = jobs;
    state.counters["cpuPerMatch_ms"] = played > 0.0 ? 1000.0 * cpuSeconds / played : 0.0;
}
BENCHMARK(BM_BalanceRun)
    ->Arg(1)
    ->Arg(0) // all cores, the program's default
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

} // namespace

BENCHMARK_MAIN();
