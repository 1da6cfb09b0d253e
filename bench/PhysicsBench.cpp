// Cost of one physics step with N boxes floating on a sea: Bullet alone, set up as the engine
// sets it up (the baseline), and the same scene through the engine's PhysicsWorld. Compare
// the two lines of each count: the items/s figure is boxes stepped a second.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "bench/EngineLikeBullet.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr float Step = 0.02f;
constexpr float Spacing = 3.0f; // sparse, like ships on a strip of sea

// Upward acceleration that grows with depth, a simple stand-in for buoyancy.
float BuoyancyAt(float height)
{
    return height < 0.5f ? 9.81f * (1.0f + (0.5f - height)) : 0.0f;
}

Engine::Vector3 GridPosition(int i, int count)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    return {(i % side) * Spacing, 0.6f + 0.1f * (i % 3), (i / side) * Spacing};
}

// Bullet set up as the engine sets it up, with the engine scene's shapes: a static box of sea
// (not an infinite plane, which would pair with every box) and unit boxes; the engine's
// gravity and angular drag applied per body as its step applies them.
struct BulletScene
{
    static constexpr float AngularDrag = 0.05f; // a Rigidbody's default
    Bench::EngineLikeBullet<> bullet;
    btBoxShape seaShape{btVector3(1000.0f, 10.0f, 1000.0f) * 0.5f};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};

    explicit BulletScene(int count)
    {
        bullet.AddFixed(seaShape, btVector3(0.0f, -6.0f, 0.0f));
        for (int i = 0; i < count; ++i)
        {
            const Engine::Vector3 p = GridPosition(i, count);
            bullet.AddBody(boxShape, 1.0f, btVector3(p.x, p.y, p.z));
        }
    }

    void StepOnce()
    {
        for (auto& body : bullet.bodies)
        {
            const float up = BuoyancyAt(body->getWorldTransform().getOrigin().y());
            body->applyCentralForce(btVector3(0.0f, up - 9.81f, 1.0f));
            body->setAngularVelocity(body->getAngularVelocity() * (1.0f - AngularDrag * Step));
        }
        bullet.world.stepSimulation(Step, 1, Step);
    }
};

void BM_BulletAlone(benchmark::State& state)
{
    BulletScene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i)
        scene.StepOnce(); // settle onto the sea first
    for (auto _ : state)
        scene.StepOnce();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BulletAlone)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// The same boxes through the engine: transforms in and out, drag, contact bookkeeping.
class Floater final : public Engine::Component
{
public:
    void Awake() override { m_body = GetComponent<Engine::Rigidbody>(); }
    void FixedUpdate() override
    {
        const float up = BuoyancyAt(GetTransform().Position().y);
        m_body->AddForce({0.0f, up, 1.0f});
    }

private:
    Engine::Rigidbody* m_body = nullptr;
};

void BM_EngineStep(benchmark::State& state)
{
    Engine::World world;
    world.MutableTime().fixedDeltaTime = Step;
    auto& sea = Engine::GameObject::Create("sea");
    sea.GetTransform().SetPosition({0.0f, -6.0f, 0.0f});
    sea.AddComponent<Engine::BoxCollider>(Engine::Vector3(1000.0f, 10.0f, 1000.0f));
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        auto& box = Engine::GameObject::Create("box");
        box.GetTransform().SetPosition(GridPosition(i, count));
        box.AddComponent<Engine::BoxCollider>();
        box.AddComponent<Engine::Rigidbody>();
        box.AddComponent<Floater>();
    }
    for (int i = 0; i < 50; ++i)
        world.Tick(Step);
    for (auto _ : state)
        world.Tick(Step); // one fixed step per frame
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineStep)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
