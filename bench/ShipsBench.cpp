// Cost of one fixed step of a sea full of floating, sailing ships: the whole engine frame
// (components and physics, one fixed step) beside Bullet stepping the same bodies alone.
// Bullet is set up as the engine sets it up and given the same hulls and forces; the engine's
// share is printed beside it per ship count; the goal is at most 1.20.

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Content/ShipTemplates.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Presentation/MatchVisuals.h"
#include "bench/EngineLikeBullet.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float STEP = 0.02f;
constexpr float SPACING = 2.5f;    // world units between ships: no two touch
constexpr int SETTLE_FRAMES = 150; // three seconds: floating and at top speed

// A sea large enough that nobody sails out during the measurement.
Game::SimulationSeaConfig WideSea()
{
    Game::SimulationSeaConfig sea;
    sea.halfWidth = 1.0e4f;
    sea.halfLength = 1.0e4f;
    return sea;
}

Engine::Vector3 GridPosition(int index, int count)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    return {SPACING * static_cast<float>(index % side), 0.0f, SPACING * static_cast<float>(index / side)};
}

void BM_EngineStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine::Application app(std::make_unique<Engine::HeadlessBackend>(STEP));
    Game::RegisterGameLayers();
    Game::ShipTemplates::Register(WideSea());
    const Engine::Template skiff = Engine::Templates::Load(Game::ShipTemplates::SKIFF);
    for (int i = 0; i < count; ++i)
    {
        Engine::GameObject& ship =
            Engine::Instantiate(skiff, GridPosition(i, count), Engine::IdentityRotation);
        ship.GetComponent<Game::PlayerId>()->Id = Game::PlayerId::LocalPlayer;
    }
    app.RunFrames(SETTLE_FRAMES);
    for (auto _ : state)
        app.RunFrames(1);
    state.counters["ships"] = count;
}

// The engine's own share: the same bodies (body and box collider, engine gravity off) with
// none of the game's components, pushed by nothing.
void BM_EngineBodiesOnly(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine::Application app(std::make_unique<Engine::HeadlessBackend>(STEP));
    Game::RegisterGameLayers();
    for (int i = 0; i < count; ++i)
        app.GetWorld().BuildObject(
            [](Engine::GameObject& root)
            {
                root.AddComponent<Engine::Rigidbody>().SetUseGravity(false);
                root.AddComponent<Engine::BoxCollider>(Engine::Vector3(0.8f, 0.4f, 1.4f));
            },
            nullptr, GridPosition(i, count), Engine::IdentityRotation, "Body");
    app.RunFrames(SETTLE_FRAMES);
    for (auto _ : state)
        app.RunFrames(1);
    state.counters["ships"] = count;
}

// The same hulls in Bullet set up as the engine sets it up (see EngineLikeBullet.h), with
// the forces a floating, sailing ship feels applied by hand where the game applies them:
// gravity at the keel, buoyancy at the hull's marker growing with depth, thrust ahead, and
// drag on both velocities.
template <class Broadphase> struct BareSea
{
    static constexpr float MASS = 1.0f;         // the skiff's
    static constexpr float THRUST = 6.0f;       // the skiff's forward force
    static constexpr float DRAG = 2.5f;         // per second, under water
    static constexpr float ANGULAR_DRAG = 0.5f; // per second
    Bench::EngineLikeBullet<Broadphase> bullet;
    btBoxShape shape{btVector3(0.4f, 0.2f, 0.7f)}; // the skiff's hull, as its box collider

    explicit BareSea(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const Engine::Vector3 p = GridPosition(i, count);
            bullet.AddBody(shape, MASS, btVector3(p.x, p.y, p.z));
        }
    }

    void Step()
    {
        for (auto& body : bullet.bodies)
        {
            const btTransform& pose = body->getWorldTransform();
            const btMatrix3x3& basis = pose.getBasis();
            const float depth = -pose.getOrigin().y();
            body->applyForce(btVector3(0.0f, -9.81f * MASS, 0.0f), basis * btVector3(0.0f, -0.2f, 0.0f));
            const float lift = std::max(0.0f, 9.81f * MASS * (1.0f + 4.0f * depth));
            body->applyForce(btVector3(0.0f, lift, 0.0f), basis * btVector3(0.0f, 0.1f, 0.0f));
            body->applyCentralForce(basis * btVector3(0.0f, 0.0f, THRUST));
            body->setLinearVelocity(body->getLinearVelocity() * (1.0f - DRAG * STEP));
            body->setAngularVelocity(body->getAngularVelocity() * (1.0f - ANGULAR_DRAG * STEP));
        }
        bullet.world.stepSimulation(STEP, 1, STEP);
    }
};

template <class Broadphase> void BM_BulletAlone(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BareSea<Broadphase> sea(count);
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        sea.Step();
    for (auto _ : state)
        sea.Step();
    state.counters["ships"] = count;
}

BENCHMARK(BM_EngineStep)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineBodiesOnly)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
// The engine's own broadphase, and Bullet's tree for comparison.
BENCHMARK_TEMPLATE(BM_BulletAlone, Engine::PhysicsDetail::SweepBroadphase)
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BulletAlone, btDbvtBroadphase)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then for each ship count the min / median / max of each kind's
// runs (repetitions) and the engine-to-Bullet ratio of the medians.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const auto ships = static_cast<int>(run.counters.at("ships").value);
            const std::string name = run.benchmark_name();
            const char* kind = name.rfind("BM_EngineStep", 0) == 0         ? "engine step"
                               : name.rfind("BM_EngineBodiesOnly", 0) == 0 ? "engine bodies only"
                               : name.find("btDbvtBroadphase") != std::string::npos
                                   ? "Bullet as the engine, Bullet's tree broadphase"
                                   : "Bullet as the engine sets it up";
            m_samples[ships][kind].push_back(run.GetAdjustedRealTime());
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (auto& [ships, kinds] : m_samples)
        {
            for (auto& [kind, samples] : kinds)
            {
                std::sort(samples.begin(), samples.end());
                GetOutputStream() << fmt::format(
                    "ships {}: {}: {:.1f} / {:.1f} / {:.1f} us (min / median / max of {})\n", ships, kind,
                    samples.front(), Median(samples), samples.back(), samples.size());
            }
            const auto engine = kinds.find("engine step");
            const auto bullet = kinds.find("Bullet as the engine sets it up");
            if (engine != kinds.end() && bullet != kinds.end())
                GetOutputStream() << fmt::format(
                    "ships {}: engine step / Bullet as the engine sets it up = {:.2f} "
                    "(medians; goal <= 1.20)\n",
                    ships, Median(engine->second) / Median(bullet->second));
        }
    }

private:
    static double Median(const std::vector<double>& sorted)
    {
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    }
    std::map<int, std::map<std::string, std::vector<double>>> m_samples; // sorted in Finalize
};

} // namespace

int main(int argc, char** argv)
{
    // The simulation as the headless game runs it: no meshes, particles or bars.
    Game::Visuals::SetEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
