// Cost of drawing the match: the game's own GameplayScene (sea, docks, bomb, finish lines, HUD)
// with a crowd of ships of both sides launched on it through the game's ship builder, each with
// its attachments, wake, health bar and effects, drawn offscreen on Mesa's software GL.
//
// BM_MatchFrame times one drawn frame as the game draws it: the world's renderer, then the
// interface's, then glFinish, so that the frame's GPU work is done when the time is taken. It
// reports the frame's draw calls, world and interface apart, and where the time went: worldMs
// and uiMs until each renderer has handed its draws over (software GL rasterizes meanwhile on
// its own threads), finishMs waiting for the rest.
// The loop draws the same scene again and again, so the interface is drawn from its kept buffers
// there (uiUploads: the share of frames that built and uploaded them).
// BM_MatchFrameLive runs the whole game frame (simulation, drawing, present) while the match
// plays on, and reports how often the interface's buffers had to be rebuilt there.
// BM_MatchFrameOwnMeshes is the baseline: the same scene, the same triangles and instances, but
// every renderer with its own copy of its mesh (and of its simpler mesh), as the ships were
// dressed before their parts shared meshes; it reports the same figures.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Renderer.h"
#include "Engine/UI/CanvasRenderer.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ShipFleets.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

struct DrawnMatch
{
    std::unique_ptr<Engine::Application> app;
    Game::MatchScenes::MatchObjects objects;
};

// The match scene with `ships` ships (half a side each) packed into the strip between the
// finish lines, run for half a second so that wakes, splashes and the first shots are alive.
// Frames of a fixed 1/60 s: the scene drawn is the same whatever the machine's speed (with
// the clock's frame times a slow run played further and drew more particles).
std::unique_ptr<DrawnMatch> BuildCrowdedMatch(int ships, std::string* error)
{
    Engine::SdlBackendOptions options{"Render bench", 1280, 720, false, false, true};
    options.frameSeconds = 1.0 / 60.0;
    auto backend = Engine::SdlBackend::Create(options, error);
    if (!backend)
        return nullptr;
    Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
    Game::Services::Set<Game::IShipFleets>(std::make_shared<Game::ResourceShipFleets>(4));
    Engine::Random::Seed(7);
    auto match = std::make_unique<DrawnMatch>();
    match->app = std::make_unique<Engine::Application>(std::move(backend));
    Game::MatchScenes::RegisterContent();
    match->app->GetWorld().BuildGroup(
        [&]
        {
            match->objects = Game::MatchScenes::Build(Game::MatchScenes::DefaultAssets(),
                                                      Game::MatchScenes::GameplayLayout());
        });
    const auto& assets = Game::MatchScenes::DefaultAssets();
    const auto fleet = Game::ResourceShipFleets::LoadFleet("PlayerShips", 4);
    const auto enemy = Game::ResourceShipFleets::LoadFleet("EnemyShips", 4);
    const int perSide = ships / 2;
    constexpr int ROW = 15;
    for (int i = 0; i < perSide; ++i)
    {
        const float x = -10.5f + 21.0f * static_cast<float>(i % ROW) / static_cast<float>(ROW - 1);
        const float z = 1.0f + 1.0f * static_cast<float>(i / ROW);
        Game::Operations::InstantiateShip(fleet[static_cast<size_t>(i) % fleet.size()], *assets.ships,
                                          match->objects.linking->ships.Get(), {x, 0.0f, -z},
                                          Engine::IdentityRotation, Game::PlayerId::LocalPlayer, false);
        Game::Operations::InstantiateShip(
            enemy[static_cast<size_t>(i) % enemy.size()], *assets.ships, match->objects.linking->ships.Get(),
            {x, 0.0f, z}, Engine::EulerDegrees(0.0f, 180.0f, 0.0f), Game::PlayerId::Bot, false);
    }
    match->app->RunFrames(30);
    return match;
}

std::shared_ptr<Engine::Mesh> CopyOf(const Engine::Mesh& shared)
{
    auto own = std::make_shared<Engine::Mesh>(shared.Name());
    own->SetPositions(shared.Positions());
    own->SetNormals(shared.Normals());
    own->SetColors(shared.Colors());
    own->SetUVs(shared.UVs());
    own->SetTints(shared.Tints());
    own->SetIndices(shared.Indices());
    own->SetSubMeshes(shared.SubMeshes());
    own->SetClusters(shared.Clusters());
    own->SetFlatShaded(shared.FlatShaded());
    if (const Engine::MeshFaces* faces = shared.Faces())
        own->SetFaces({CopyOf(*faces->withoutFirst),
                       CopyOf(*faces->withoutSecond),
                       {faces->firstFace[0], faces->firstFace[1], faces->firstFace[2]}});
    return own;
}

// Gives every renderer its own copy of its mesh (and of its simpler mesh): the same geometry
// and the same choice of detail, nothing shared.
void UnshareMeshes(Engine::World& world)
{
    std::vector<Engine::MeshRenderer*> renderers;
    world.FindObjectsOfType(renderers);
    for (Engine::MeshRenderer* renderer : renderers)
    {
        if (!renderer->GetMesh())
            continue;
        renderer->SetMesh(CopyOf(*renderer->GetMesh()));
        if (const auto& low = renderer->LowDetailMesh())
            renderer->SetLowDetail(CopyOf(*low), renderer->LowDetailBelowPixels());
        if (const auto& lower = renderer->LowerDetailMesh())
            renderer->SetLowerDetail(CopyOf(*lower), renderer->LowerDetailBelowPixels());
    }
}

struct FrameSeconds
{
    double world = 0.0;  // until the world's renderer has handed its draws over
    double ui = 0.0;     // the interface's renderer the same
    double finish = 0.0; // waiting for the GL to finish the rest
};

// One timed frame. Not inlined, so that a profiler can be told to count this alone
// (valgrind --tool=callgrind --toggle-collect='*DrawOneFrame*').
[[gnu::noinline]] FrameSeconds DrawOneFrame(Engine::Renderer& renderer, Engine::CanvasRenderer& canvases)
{
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    const auto start = std::chrono::steady_clock::now();
    renderer.Render();
    const auto world = std::chrono::steady_clock::now();
    canvases.Render();
    const auto ui = std::chrono::steady_clock::now();
    glFinish();
    return {seconds(start, world), seconds(world, ui), seconds(ui, std::chrono::steady_clock::now())};
}

void DrawFrames(benchmark::State& state, bool ownMeshes)
{
    std::string error;
    auto match = BuildCrowdedMatch(static_cast<int>(state.range(0)), &error);
    if (!match)
    {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    Engine::World& world = match->app->GetWorld();
    if (ownMeshes)
        UnshareMeshes(world);
    auto& renderer = world.GetSystem<Engine::Renderer>();
    auto& canvases = world.GetSystem<Engine::CanvasRenderer>();
    match->app->RunFrame(); // uploads whatever is new
    glFinish();
    double worldSeconds = 0.0;
    double uiSeconds = 0.0;
    double finishSeconds = 0.0;
    int uiUploads = 0;
    for (auto _ : state)
    {
        const FrameSeconds frame = DrawOneFrame(renderer, canvases);
        uiUploads += canvases.UploadedLastFrame() ? 1 : 0;
        worldSeconds += frame.world;
        uiSeconds += frame.ui;
        finishSeconds += frame.finish;
    }
    // Each part's share of the frame, in milliseconds.
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["worldMs"] = 1e3 * worldSeconds / iterations;
    state.counters["uiMs"] = 1e3 * uiSeconds / iterations;
    state.counters["finishMs"] = 1e3 * finishSeconds / iterations;
    state.counters["worldDrawCalls"] = renderer.Stats().drawCalls;
    state.counters["uiDrawCalls"] = canvases.DrawCallsLastFrame();
    state.counters["uiVertices"] = canvases.VerticesLastFrame();
    state.counters["uiUploads"] = uiUploads / iterations;
    state.counters["drawCalls"] = renderer.Stats().drawCalls + canvases.DrawCallsLastFrame();
    state.counters["instances"] = renderer.Stats().instances;
    state.counters["particles"] = renderer.Stats().particles;
    state.counters["triangles"] = renderer.Stats().triangles;
    match.reset();
    Game::Services::Clear();
}

void BM_MatchFrame(benchmark::State& state)
{
    DrawFrames(state, false);
}
BENCHMARK(BM_MatchFrame)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchFrameLive(benchmark::State& state)
{
    std::string error;
    auto match = BuildCrowdedMatch(static_cast<int>(state.range(0)), &error);
    if (!match)
    {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    auto& canvases = match->app->GetWorld().GetSystem<Engine::CanvasRenderer>();
    int uiUploads = 0;
    for (auto _ : state)
    {
        match->app->RunFrame();
        glFinish();
        uiUploads += canvases.UploadedLastFrame() ? 1 : 0;
    }
    state.counters["uiUploads"] = uiUploads / static_cast<double>(state.iterations());
    state.counters["uiVertices"] = canvases.VerticesLastFrame();
    match.reset();
    Game::Services::Clear();
}
BENCHMARK(BM_MatchFrameLive)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchFrameOwnMeshes(benchmark::State& state)
{
    DrawFrames(state, true);
}
BENCHMARK(BM_MatchFrameOwnMeshes)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // no display needed; a caller's choice wins
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
