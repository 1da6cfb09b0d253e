// Costs of the procedural polygons: building one mesh (body, stroke and shadow around 8
// rounded corners) and asking a polygon for its mesh when the cache holds it. Each benchmark
// reports heap allocations per operation ("allocs/op"); the goal for a cache hit is 0, and a
// frame of 200 cached polygons should cost under 0.2 ms.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Screen.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/ProceduralPolygons/MeshGenerator.h"
#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"
#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
using namespace TarnModules::ProceduralPolygons;
using Corner = ShapeGenerator::Corner;

using Bench::AllocationCounter;

// An octagon in a 200 x 120 rectangle, every corner rounded by 12 units.
std::vector<Corner> Octagon()
{
    const Color white = Color::White();
    return {Corner::Create({30, 0}, {0, 0}, 12, false, white),
            Corner::Create({0, 30}, {0, 0}, 12, false, white),
            Corner::Create({0, -30}, {0, 1}, 12, false, white),
            Corner::Create({30, 0}, {0, 1}, 12, false, white),
            Corner::Create({-30, 0}, {1, 1}, 12, false, white),
            Corner::Create({0, -30}, {1, 1}, 12, false, white),
            Corner::Create({0, 30}, {1, 0}, 12, false, white),
            Corner::Create({-30, 0}, {1, 0}, 12, false, white)};
}

const ShadowSettings SHADOW =
    ShadowSettings::Custom(4, 4, -90, {0, 0, 0, 0.45f}, {2, OutlinePosition::Outside});

MeshGenerator::Key FullKey(Vector2 size)
{
    return {BodySettings::DefaultValues(),
            StrokeSettings::DefaultValues(),
            SHADOW,
            VerticesSettings::DefaultValues(),
            Octagon(),
            size};
}

void BM_PolygonMeshBuild(benchmark::State& state)
{
    const MeshGenerator::Key key = FullKey({200, 120});
    CustomVertexHelper mesh;
    (void)MeshGenerator::FillMesh(key, mesh); // the buffers' capacity, as a pooled helper has it
    AllocationCounter counter;
    for (auto _ : state)
    {
        mesh.Clear();
        benchmark::DoNotOptimize(MeshGenerator::FillMesh(key, mesh));
    }
    counter.Report(state);
    state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
    state.counters["triangles"] = static_cast<double>(mesh.indices.size() / 3);
}
BENCHMARK(BM_PolygonMeshBuild);

// A canvas of `count` polygons in 20 looks (so 20 cache entries), each asked for its mesh once.
class PolygonScreen
{
public:
    explicit PolygonScreen(int count)
    {
        Engine::Screen::SetSize(1280, 720);
        MeshGenerator::ClearCache();
        Engine::GameObject& canvas = Engine::GameObject::Create("Canvas");
        canvas.AddComponent<Engine::RectTransform>();
        canvas.AddComponent<Engine::Canvas>();
        for (int i = 0; i < count; ++i)
        {
            Engine::GameObject& element = Engine::GameObject::Create("Polygon", &canvas.GetTransform());
            element.AddComponent<Engine::RectTransform>().SetFixed(
                {0, 0}, {0.5f, 0.5f}, {60.0f * (i % 20), 40.0f * (i / 20)},
                {200.0f + static_cast<float>(i % 20), 120.0f});
            auto& polygon = element.AddComponent<ProceduralPolygon>();
            polygon.SetCorners(Octagon());
            polygon.SetShadowSettings(SHADOW);
            (void)polygon.Mesh();
            m_polygons.push_back(&polygon);
        }
    }

    // Every polygon rebuilds its stream: a cache hit each, nothing re-meshed.
    void Repopulate()
    {
        for (ProceduralPolygon* polygon : m_polygons)
        {
            polygon->SetVerticesDirty();
            benchmark::DoNotOptimize(polygon->Mesh().VertexCount());
        }
    }

private:
    Engine::World m_world;
    std::vector<ProceduralPolygon*> m_polygons;
};

void BM_PolygonCacheHit(benchmark::State& state)
{
    PolygonScreen screen(1);
    screen.Repopulate();
    AllocationCounter counter;
    for (auto _ : state)
        screen.Repopulate();
    counter.Report(state);
}
BENCHMARK(BM_PolygonCacheHit);

// A frame in which all 200 polygons on screen ask for their meshes again, every one cached.
void BM_Frame200CachedPolygons(benchmark::State& state)
{
    PolygonScreen screen(200);
    screen.Repopulate();
    AllocationCounter counter;
    for (auto _ : state)
        screen.Repopulate();
    counter.Report(state);
    state.counters["cache entries"] = static_cast<double>(MeshGenerator::State().entries);
}
BENCHMARK(BM_Frame200CachedPolygons)->Unit(benchmark::kMillisecond);

// The same 200 meshes built without the cache: what the cache saves.
void BM_Frame200BuiltPolygons(benchmark::State& state)
{
    const MeshGenerator::Key key = FullKey({200, 120});
    CustomVertexHelper mesh;
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
        {
            mesh.Clear();
            benchmark::DoNotOptimize(MeshGenerator::FillMesh(key, mesh));
        }
}
BENCHMARK(BM_Frame200BuiltPolygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
