// Costs of the analytics path: raising one event through the module to the Amplitude
// stand-in once the module is running (time and heap allocations per event; goal: under
// 5 us and 0 allocations), and one frame of the queue's drain while a backlog of 10,000
// events waits for the attribution and is then sent, one event a frame.

#include "Engine/Core/Log.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Resources.h"
#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsModule.h"
#include "TarnModules/Analytics/TrackEventCacheData.h"
#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

namespace
{

namespace A = TarnModules::Analytics;

class BenchTracker final : public A::AScriptableTrackerOf<A::EmptyUserData>
{
public:
    [[nodiscard]] std::string PreferencesKey() const override { return "NO_USER_DATA"; }
    void Initialize() override {}
    void Raise()
    {
        eventData.Clear();
        eventData.Add("level", int32_t(3));
        eventData.Add("result", std::string("win"));
        eventData.Add("flawless", true);
        TrackEvent("GAME_LEVEL_COMPLETED", &eventData, A::ETrackingEndpoint::AMPLITUDE);
    }
};

// A running module in a world of its own, with its data and settings in a fresh folder.
// `gateOpen`: no attribution vendor, so events go out at once; otherwise they wait.
struct RunningModule
{
    explicit RunningModule(bool gateOpen)
        : folder(std::filesystem::temp_directory_path() / ("analytics-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "resources" / "Analytics");
        std::ofstream(folder / "resources" / "Analytics" / "Settings.json")
            << R"({"amplitudeApiKey":"bench","enableFacebookAndroid":false,"adjustAndroidAppToken":"t",)"
            << R"("enableAdjustAndroid":)" << (gateOpen ? "false" : "true")
            << R"(,"adjustAttributionDelay":-1,"maxWaitForInstallParameters":100000,"maxPendingEvents":20000,)"
            << R"("amplitudeEndpoint":"http://127.0.0.1:9/2/httpapi","trackers":["AnalyticsModuleTracker","Bench"]})";
        Engine::DataFolder::SetRoot(folder / "data");
        Engine::Resources::SetRoot(folder / "resources");
        A::TrackerRegistry::Register("Bench", tracker);
        // Every batch is taken at once, as by a receiver with no network between.
        A::AnalyticsModule::SetTransport(
            [](const std::string&, const std::string&, auto done) {
                done({200, "{\"code\":200}"});
            });
        Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning); // as the program runs
        app = std::make_unique<Engine::Application>(std::make_unique<Engine::HeadlessBackend>(0.02));
        (void)A::AnalyticsModule::Initialize();
        app->RunFrames(3);
    }
    ~RunningModule()
    {
        app.reset();
        A::AnalyticsModule::ResetForTests();
        A::TrackerRegistry::Clear();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::shared_ptr<BenchTracker> tracker = std::make_shared<BenchTracker>();
    std::unique_ptr<Engine::Application> app;
};

void BM_RaiseEvent(benchmark::State& state)
{
    RunningModule module(true);
    for (int i = 0; i < 200; ++i) // warms the reused dictionaries and buffers
        module.tracker->Raise();
    const int64_t start = Bench::AllocationCount();
    for (auto _ : state)
        module.tracker->Raise();
    state.counters["allocs/event"] =
        static_cast<double>(Bench::AllocationCount() - start) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaiseEvent)->Unit(benchmark::kMicrosecond);

void BM_DrainFrameWithBacklog(benchmark::State& state)
{
    RunningModule module(false);
    A::AnalyticsModule& analytics = *A::AnalyticsModule::Instance();
    for (int i = 0; i < 10000; ++i)
        module.tracker->Raise();
    analytics.GetInstallParameters().Timeout(); // the attribution wait ends: the drain starts
    module.app->RunFrames(2);
    for (auto _ : state)
    {
        if (analytics.PendingEvents().Count() < 100)
        {
            state.PauseTiming();
            for (int i = 0; i < 9900; ++i)
                module.tracker->Raise();
            state.ResumeTiming();
        }
        module.app->RunFrame();
    }
    state.counters["backlog"] = static_cast<double>(analytics.PendingEvents().Count());
}
BENCHMARK(BM_DrainFrameWithBacklog)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
