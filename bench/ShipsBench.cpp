// Cost of one fixed step of a sea full of floating, sailing ships: the whole engine frame
// (components and physics, one fixed step) beside Bullet stepping the same bodies alone.
// Bullet is set up as the engine sets it up and given the same hulls and forces; the engine's
// share is printed beside it per ship count; the goal is at most 1.20. A second figure holds
// the engine against that Bullet with the shortcuts the engine's world takes past Bullet's own
// step (Bench::ShortcutWorld), so that what is left of the engine's own overhead shows.

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Content/ShipTemplates.h"
#include "Game/Match/CustomGravity.h"
#include "Game/Match/DestroyIfTooFar.h"
#include "Game/Match/FloatingObject.h"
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

// The same hulls in Bullet set up as the engine sets it up (see EngineLikeBullet.h): each
// body its own box, as the engine gives each collider its own shape (a body of one centred
// collider collides as that shape).
// The skiff's scripts are written out by hand against Bullet, deciding and pushing what they
// decide and push each step (read from the game's own tables): gravity at the keel, the water
// state with its hysteresis, the drag it picks, the falling switch, buoyancy at the marker,
// thrust ahead while afloat, the drags after the step, and each frame the too-far and
// under-water checks.
template <class Broadphase, class World = Bench::NoContinuousWorld> struct BareSea
{
    // What the skiff's scripts keep between steps.
    struct Ship
    {
        btRigidBody* body = nullptr;
        float gravityScale = 1.0f;
        float drag = 0.0f;
        float drowningCoefficient = 1.0f;
        float timeSinceBorderContact = 100500.0f;
        float borderContactDuration = -1.0f;
        bool aboveWater = true;
        bool falling = false;
        bool drowning = false;
        bool passive = false;
        bool removed = false;
    };

    static constexpr float DROWNING_SPEED = 0.5f; // FloatingObject's, which the skiff keeps
    Game::ShipTemplates::HullSpec hull = Game::ShipTemplates::Hulls()[0]; // the skiff
    Game::ShipTemplates::FloatTuning tuning;
    Game::SimulationSeaConfig sea = WideSea();
    Bench::EngineLikeBullet<Broadphase, World> bullet;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<Ship> ships;
    btVector3 keel{0.0f, -hull.size.y* tuning.keelDepth, 0.0f};
    btVector3 marker{0.0f, hull.size.y* tuning.markerHeight, 0.0f};

    explicit BareSea(int count)
    {
        const Engine::Vector3 half = hull.size * 0.5f;
        for (int i = 0; i < count; ++i)
        {
            boxes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
            const Engine::Vector3 p = GridPosition(i, count);
            ships.push_back({&bullet.AddBody(*boxes.back(), hull.mass, btVector3(p.x, p.y, p.z))});
        }
    }

    void ApplyGravity(Ship& ship) const
    {
        btRigidBody& body = *ship.body;
        const btTransform& pose = body.getWorldTransform();
        const float g = -Game::CustomGravity::baseGravity * ship.gravityScale * hull.mass;
        body.applyForce(btVector3(0.0f, g, 0.0f), pose.getBasis() * keel);
    }

    void Float(Ship& ship) const
    {
        using Game::FloatingObject;
        btRigidBody& body = *ship.body;
        if (ship.drowning)
            ship.drowningCoefficient = std::max(0.0f, ship.drowningCoefficient - DROWNING_SPEED * STEP);
        const float scale = ship.gravityScale;
        const float height = body.getWorldTransform().getOrigin().y();
        if (height > FloatingObject::ABOVE_WATER_HEIGHT)
            ship.aboveWater = true;
        else if (height < FloatingObject::IN_WATER_HEIGHT)
            ship.aboveWater = false;
        ship.drag = ship.aboveWater ? tuning.aboveWaterDrag : tuning.underWaterDrag;
        if (height > FloatingObject::FALLING_HEIGHT && !ship.falling)
        {
            ship.falling = true;
            ship.gravityScale = tuning.fallingGravity;
        }
        else if (height <= 0.0f && ship.falling && body.getLinearVelocity().y() >= 0.0f)
        {
            ship.falling = false;
            ship.gravityScale = tuning.normalGravity;
        }
        const float delta = tuning.archimedesDelta;
        if (height > delta)
            return;
        float c = std::clamp(height, -delta, delta);
        if (c < 0.0f)
            c *= tuning.archimedesForceCoefficient;
        const float lift =
            ship.drowningCoefficient * scale * Game::CustomGravity::baseGravity * (1.0f - c / delta);
        body.applyForce(btVector3(0.0f, lift * hull.mass, 0.0f),
                        body.getWorldTransform().getBasis() * marker);
    }

    void Sail(Ship& ship) const
    {
        if (ship.passive || ship.aboveWater || ship.drowning)
            return;
        btRigidBody& body = *ship.body;
        body.applyCentralForce(body.getWorldTransform().getBasis().getColumn(2) * hull.force);
    }

    void Slow(Ship& ship) const
    {
        btRigidBody& body = *ship.body;
        body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - ship.drag * STEP));
        body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1.0f - tuning.angularDrag * STEP));
    }

    // DestroyIfTooFar and DestroyUnderWater: nobody leaves this sea, but each frame asks.
    void CheckRemoval(Ship& ship) const
    {
        using Game::DestroyIfTooFar;
        if (ship.timeSinceBorderContact < DestroyIfTooFar::RECENT_CONTACT_SECONDS)
            ship.borderContactDuration += STEP;
        else
            ship.borderContactDuration = 0.0f;
        ship.timeSinceBorderContact += STEP;
        const btVector3& position = ship.body->getWorldTransform().getOrigin();
        if (!ship.passive && (std::abs(position.x()) > sea.MaxHorizontalDistance() ||
                              std::abs(position.z()) > sea.MaxVerticalDistance() ||
                              ship.borderContactDuration > DestroyIfTooFar::MAX_CONTACT_SECONDS))
            ship.removed = true;
        if (position.y() <= -tuning.maxDepth)
            ship.removed = true;
    }

    void Step()
    {
        for (Ship& ship : ships)
        {
            ApplyGravity(ship);
            Float(ship);
            Sail(ship);
        }
        bullet.world.stepSimulation(STEP, 1, STEP);
        for (Ship& ship : ships)
            Slow(ship);
        for (Ship& ship : ships)
            CheckRemoval(ship);
    }
};

template <class Broadphase, class World = Bench::NoContinuousWorld>
void BM_BulletAlone(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BareSea<Broadphase, World> sea(count);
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
// Also with the shortcuts the engine's world takes past Bullet's step (see ShortcutWorld).
BENCHMARK_TEMPLATE(BM_BulletAlone, Engine::PhysicsDetail::SweepBroadphase, Bench::ShortcutWorld)
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMicrosecond);

// Prints the usual table, then for each ship count the min / median / max of each kind's
// runs (repetitions) and the engine-to-Bullet ratio of the medians.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    static constexpr const char* ShortcutKind = "Bullet as the engine with its world's shortcuts";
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
                               : name.find("ShortcutWorld") != std::string::npos
                                   ? ShortcutKind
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
            const auto shortcut = kinds.find(ShortcutKind);
            if (engine != kinds.end() && shortcut != kinds.end())
                GetOutputStream() << fmt::format("ships {}: engine step / {} = {:.2f} (medians)\n", ships,
                                                 ShortcutKind,
                                                 Median(engine->second) / Median(shortcut->second));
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
