// Costs of the frame's hot paths: posting on the game event bus and iterating the object
// tracker. Each benchmark reports heap allocations per operation ("allocs/op"); the goal
// for posts and iterations is 0.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/TrackedObject.h"
#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{

struct Shot
{
    int damage = 0;
};

using Bench::AllocationCounter;

void BM_Post(benchmark::State& state)
{
    Game::DefaultEventBus bus(false);
    int64_t total = 0;
    std::vector<Game::SubscriptionPtr> subscriptions;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        // A capture larger than std::function's small buffer: its copy would allocate.
        const std::string tag = "subscriber " + std::to_string(i);
        subscriptions.push_back(bus.Subscribe<Shot>([&total, tag](const Shot& s)
                                                    { total += s.damage + static_cast<int>(tag.size()); }));
    }
    bus.Post(Shot{1}); // warms the reusable buffer
    AllocationCounter counter;
    for (auto _ : state)
        bus.Post(Shot{1});
    counter.Report(state);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_Post)->Arg(0)->Arg(1)->Arg(10);

struct Boat final : Engine::Component
{
    void Awake() override { Game::Track(*this); }
    int speed = 1;
};

// A world with 1,000 tracked components.
class TrackedWorld
{
public:
    TrackedWorld()
    {
        for (int i = 0; i < 1000; ++i)
            Engine::GameObject::Create("boat").AddComponent<Boat>();
    }

private:
    Engine::World m_world;
};

void BM_TrackerIterate(benchmark::State& state)
{
    TrackedWorld world;
    int64_t sum = 0;
    AllocationCounter counter;
    for (auto _ : state)
        for (Boat* boat : Game::ObjectTracker::Get<Boat>())
            sum += boat->speed;
    counter.Report(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TrackerIterate);

void BM_TrackerGetAny(benchmark::State& state)
{
    TrackedWorld world;
    AllocationCounter counter;
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::ObjectTracker::GetAny<Boat>());
    counter.Report(state);
}
BENCHMARK(BM_TrackerGetAny);

// Registering N components one after another, then removing them: each addition and
// removal costs the same whatever the group holds, so the time per item stays flat as N
// grows (it grew with N when every addition scanned the group).
void BM_TrackerAddRemove(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine::World world;
    std::vector<Boat*> boats;
    for (int i = 0; i < count; ++i)
        boats.push_back(&Engine::GameObject::Create("boat").AddComponent<Boat>());
    const Engine::TypeKey type = Engine::TypeKeyOf<Boat>();
    Game::ObjectTracker::Clear(type);
    for (auto _ : state)
    {
        for (Boat* boat : boats)
            Game::ObjectTracker::Add(*boat, type);
        for (Boat* boat : boats)
            Game::ObjectTracker::Remove(Engine::Ref<Engine::Component>(*boat), type);
    }
    benchmark::DoNotOptimize(Game::ObjectTracker::Count(type));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TrackerAddRemove)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
