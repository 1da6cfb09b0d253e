// Cost of drawing a crowded match frame offscreen (Mesa llvmpipe through SDL's offscreen
// driver): 100 ship-like hulls with cannons and saws, a water grid, particles and ropes.
// Reports the frame's draw calls next to its time.

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/LineRenderer.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Engine;

namespace
{

void BuildCrowdedSea(int ships, int particleSystems)
{
    GameObject& cameraObject = GameObject::Create("Camera");
    cameraObject.GetTransform().SetPosition({0, 25, -30});
    cameraObject.GetTransform().SetRotation(LookRotation({0, -25, 30}));
    cameraObject.AddComponent<Camera>();
    GameObject::Create("Light").AddComponent<Light>();

    auto grid = Primitives::PlaneGrid(80, 80, 80, 80);
    GameObject::Create("Sea").AddComponent<MeshRenderer>(
        grid, std::make_shared<Material>(ShaderKind::Water, Color{0.1f, 0.3f, 0.8f, 1}));
    auto hull = Primitives::Hull();
    auto cannon = Primitives::Cylinder(0.15f, 0.8f, 10);
    auto saw = Primitives::SawBlade();
    auto hullMaterial = std::make_shared<Material>(ShaderKind::Lit, Color{0.8f, 0.2f, 0.2f, 1});
    auto metal = std::make_shared<Material>(ShaderKind::Lit, Color{0.6f, 0.6f, 0.65f, 1});
    for (int i = 0; i < ships; ++i)
    {
        GameObject& ship = GameObject::Create("Ship");
        ship.GetTransform().SetPosition(
            {static_cast<float>(i % 10) * 6 - 27, 0.2f, static_cast<float>(i / 10) * 6 - 27});
        MeshRenderer& body = ship.AddComponent<MeshRenderer>(hull, hullMaterial);
        body.GetMaterial()->SetColor(i % 2 ? Color{0.2f, 0.4f, 0.9f, 1}
                                           : Color{0.9f, 0.3f, 0.2f, 1}); // side colours
        GameObject& gun = GameObject::Create("Cannon", &ship.GetTransform());
        gun.GetTransform().SetLocalPosition({0, 0.6f, 0.5f});
        gun.AddComponent<MeshRenderer>(cannon, metal);
        GameObject& blade = GameObject::Create("Saw", &ship.GetTransform());
        blade.GetTransform().SetLocalPosition({0, 0.45f, 1.6f});
        blade.AddComponent<MeshRenderer>(saw, metal);
        if (i % 10 == 0)
        {
            LineRenderer& rope = ship.AddComponent<LineRenderer>();
            const Vector3 points[] = {ship.GetTransform().Position(),
                                      ship.GetTransform().Position() + Vector3(3, 1, 4)};
            rope.SetPositions(points);
        }
    }
    for (int i = 0; i < particleSystems; ++i)
    {
        ParticleSettings splash;
        splash.rateOverTime = 60.0f;
        splash.lifetimeMin = 0.5f;
        splash.lifetimeMax = 1.0f;
        splash.gravityModifier = 1.0f;
        GameObject& effect = GameObject::Create("Splash");
        effect.GetTransform().SetPosition({static_cast<float>(i) * 4 - 20, 0, 0});
        effect.GetTransform().SetRotation(EulerDegrees(-90, 0, 0));
        effect.AddComponent<ParticleSystem>(splash);
    }
}

void BM_CrowdedFrame(benchmark::State& state)
{
    std::string error;
    auto backend = SdlBackend::Create({"Render bench", 1280, 720, false, false, true}, &error);
    if (!backend)
    {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    Application app(std::move(backend));
    BuildCrowdedSea(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    app.RunFrames(30); // particles reach their steady count
    for (auto _ : state)
        app.RunFrame();
    const RenderStats& stats = app.GetWorld().GetSystem<Renderer>().Stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["particles"] = stats.particles;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_CrowdedFrame)->Args({100, 10})->Args({300, 30})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // no display needed; a caller's choice wins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
