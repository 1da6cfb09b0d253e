// The game's per-frame cost of the backend: one frame of an otherwise empty headless world
// with no request, with one request pending on a server that never answers, and with the
// server task manager waiting on such a request. The difference between the first and the
// others is what a pending request costs a frame (goal: under 20 µs).

#include "Engine/Platform/Application.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Platform/Http.h"
#include "GameModules/Backend/DefaultServerManager.h"
#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/MarlinServerDelegate.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/DefaultJsonStorage.h"

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace
{

// A loopback socket that accepts connections (the kernel does) and never reads or answers.
class SilentServer
{
public:
    SilentServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 16);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_socket); }
    [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_socket = -1;
    int m_port = 0;
};

struct BenchWorld
{
    BenchWorld()
    {
        Engine::DataFolder::SetRoot(std::filesystem::temp_directory_path() / "naval-backend-frame-bench");
        Engine::HttpClient::SetLimits({600, 600, 600, 1024 * 1024}); // nothing ends during the run
        app = std::make_unique<Engine::Application>(std::make_unique<Engine::HeadlessBackend>(0.02));
    }
    ~BenchWorld() { Game::Services::Clear(); }
    std::unique_ptr<Engine::Application> app;
};

void BM_FrameWithoutRequests(benchmark::State& state)
{
    BenchWorld world;
    for (auto _ : state)
        world.app->RunFrame();
}
BENCHMARK(BM_FrameWithoutRequests);

void BM_FrameWithAPendingRequest(benchmark::State& state)
{
    BenchWorld world;
    SilentServer server;
    const Engine::Task<Engine::HttpResponse> pending = Engine::Http::Send(
        {"POST", server.Url() + "login", {{"Content-Type", "application/json"}}, "{}", {}});
    for (int i = 0; i < 10; ++i)
        world.app->RunFrame(); // connected, request sent, waiting for an answer
    for (auto _ : state)
        world.app->RunFrame();
    state.counters["pending"] = static_cast<double>(!pending.IsCompleted());
}
BENCHMARK(BM_FrameWithAPendingRequest);

void BM_FrameWithTheManagerWaitingOnATask(benchmark::State& state)
{
    BenchWorld world;
    SilentServer server;
    Game::FirebaseServerSettings::SetBaseUrlOverride(server.Url());
    Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
    Game::Services::Set<Game::IStorage>(std::make_shared<Game::DefaultJsonStorage>());
    Game::Services::Set<Game::IServerDelegate>(std::make_shared<Game::MarlinServerDelegate>());
    Game::Services::Get<Game::IStorage>()->GetRef<Game::PlayerProfile>()->serverUuid = "bench";
    auto manager = std::make_shared<Game::DefaultServerManager>();
    Game::Services::Set<Game::IServerManager>(manager);
    const auto result = manager->AppendNewTask(std::make_shared<Game::FetchWeeklyLeaderboardTask>());
    for (int i = 0; i < 30; ++i)
        world.app->RunFrame(); // the task has started and waits for its answer
    for (auto _ : state)
        world.app->RunFrame();
    state.counters["running"] = static_cast<double>(manager->ActiveTask() != nullptr && !result->Finished());
}
BENCHMARK(BM_FrameWithTheManagerWaitingOnATask);

} // namespace

BENCHMARK_MAIN();
