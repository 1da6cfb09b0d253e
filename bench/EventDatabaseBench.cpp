// The cost of one registered event of the event database: Register, Save (the record's text
// into the stored preferences) and its share of the write to disk. Inside a running world
// the writes are joined (one disk write at most every two seconds of real time, and at a
// pause or quit); without a world each Save writes at once, which is the baseline the
// joining is measured against (one SQLite commit with a full sync).
//
//   EventDatabaseBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=false

#include "Engine/Platform/Application.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "TarnModules/EventsManager/EventDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using TarnModules::EventsManager::EventDatabase;

// A data folder of the run's own, removed at the end.
class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "naval-eventdb-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        Engine::DataFolder::SetRoot(m_path);
        EventDatabase::UnloadAllInstances();
    }
    ~BenchFolder()
    {
        EventDatabase::UnloadAllInstances();
        Engine::DataFolder::SetRoot({});
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

private:
    std::filesystem::path m_path;
};

// The rate-me flow's shape: a handful of named milestones in one database.
const char* const EVENTS[] = {"Game Installed", "Remind Me Later Requested", "Feedback Sent",
                              "Dont Show Again Requested", "System Popup Shown"};

// `perFrame` events registered and saved each frame of a headless world, the frame included.
void BM_RegisterInRunningWorld(benchmark::State& state)
{
    const BenchFolder folder;
    Engine::Application app(std::make_unique<Engine::HeadlessBackend>(1.0 / 60.0));
    EventDatabase database("BENCH");
    const auto perFrame = static_cast<int>(state.range(0));
    app.RunFrame();
    size_t next = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < perFrame; ++i)
        {
            database.Register(EVENTS[next++ % std::size(EVENTS)]);
            database.Save();
        }
        app.RunFrame(); // a frame's end writes the preferences once the delay is over
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
    // Seconds per event, frame and write included.
    state.counters["per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations() * perFrame),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RegisterInRunningWorld)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame with nothing registered: what the frame itself costs.
void BM_EmptyFrame(benchmark::State& state)
{
    const BenchFolder folder;
    Engine::Application app(std::make_unique<Engine::HeadlessBackend>(1.0 / 60.0));
    app.RunFrame();
    for (auto _ : state)
        app.RunFrame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baseline: no world, so every Save writes the preferences to disk at once.
void BM_RegisterWritingEachTime(benchmark::State& state)
{
    const BenchFolder folder;
    EventDatabase database("BENCH");
    size_t next = 0;
    for (auto _ : state)
    {
        database.Register(EVENTS[next++ % std::size(EVENTS)]);
        database.Save();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterWritingEachTime)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
