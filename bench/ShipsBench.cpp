// Cost of one fixed step of a sea full of floating, sailing ships: the whole engine frame
// (components and physics, one fixed step) beside Bullet stepping the same bodies alone.
// The game's share is printed as a ratio per ship count; the goal is at most 1.30.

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

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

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

// The same boxes in a bare Bullet world: the forces a floating, sailing ship feels at rest
// on the surface (gravity cancelled by buoyancy, thrust against drag) applied by hand.
struct BareSea
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape shape{btVector3(0.4f, 0.2f, 0.7f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BareSea(int count)
    {
        world.setGravity(btVector3(0, 0, 0));
        btVector3 inertia;
        shape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < count; ++i)
        {
            const Engine::Vector3 p = GridPosition(i, count);
            btTransform start;
            start.setIdentity();
            start.setOrigin(btVector3(p.x, p.y, p.z));
            states.push_back(std::make_unique<btDefaultMotionState>(start));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, states.back().get(), &shape, inertia);
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
        }
    }

    void Step()
    {
        for (auto& body : bodies)
        {
            body->applyCentralForce(btVector3(0.0f, 0.0f, 6.0f));
            body->setLinearVelocity(body->getLinearVelocity() * (1.0f - 2.5f * STEP));
        }
        world.stepSimulation(STEP, 1, STEP);
    }
};

void BM_BulletAlone(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BareSea sea(count);
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        sea.Step();
    for (auto _ : state)
        sea.Step();
    state.counters["ships"] = count;
}

BENCHMARK(BM_EngineStep)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineBodiesOnly)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletAlone)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the engine-to-Bullet ratio for each ship count.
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
            const double perStep = run.GetAdjustedRealTime();
            const std::string name = run.benchmark_name();
            if (name.rfind("BM_EngineStep", 0) == 0)
                m_engine[ships] = perStep;
            else if (name.rfind("BM_EngineBodiesOnly", 0) == 0)
                m_bodies[ships] = perStep;
            else
                m_bullet[ships] = perStep;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [ships, engine] : m_engine)
            if (m_bullet.contains(ships))
                GetOutputStream() << fmt::format(
                    "ships {0}: engine step / Bullet alone = {1:.2f} (goal <= 1.30)\n", ships,
                    engine / m_bullet[ships]);
    }

private:
    std::map<int, double> m_engine;
    std::map<int, double> m_bullet;
    std::map<int, double> m_bodies;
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
