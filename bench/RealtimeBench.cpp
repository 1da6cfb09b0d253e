// The realtime server and client under load, all on loopback against one navalrealtime
// process: 500 clients matched into 250 rooms of two (time to match, p50 and p99; none left
// unmatched, none in a third seat), remote calls relayed per second between two players, and
// the client's cost per frame while connected and idle. Bounded: every loop has a deadline.

#include "External/Realtime/RealtimeClient.h"
#include "tests/Support/RealtimeServerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;
using namespace Realtime;

// The load is a test of the server, not of its flood guard: the limits are lifted.
Testing::RealtimeServerProcess& Server()
{
    // Both statics are set up on the first call and shared by every benchmark in the process, so
    // one server carries the whole run. A failed start is remembered, not retried: each later call
    // throws as well.
    static Testing::RealtimeServerProcess server({"--rate", "1000000", "--burst", "1000000"});
    static const bool started = server.Start();
    if (!started)
        throw std::runtime_error("navalrealtime did not start");
    return server;
}

ClientSettings Local()
{
    ClientSettings settings;
    // Asking for the port starts the server on first use. The benchmarks call this while the timer
    // is paused or before their timed loop, so the start-up stays out of the figures.
    settings.port = Server().Port();
    settings.connectTimeoutMs = 5000;
    settings.timeoutMs = 10000;
    return settings;
}

ToServer::JoinRandomOrCreate RandomJoin()
{
    ToServer::JoinRandomOrCreate request;
    request.lobby = "RandomLobby";
    request.options.maxPlayers = 2;
    request.options.customProperties.Set("C0", "bench");
    request.options.lobbyProperties = {"C0"};
    return request;
}

// Polls all clients in turn on the calling thread, without sleeping, until done() holds or the
// time is up. done() runs before every round, so callers also use it to take timestamps or send
// calls. The deadline is checked between rounds only, so a slow round can overrun it.
template <class Done>
bool ServiceUntil(std::vector<std::unique_ptr<RealtimeClient>>& clients, Done done, int timeoutMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (Clock::now() > until)
            return false;
        for (auto& c : clients)
            c->Service();
    }
    return true;
}

// Takes its own copy, so sorting leaves the caller's order alone. With 500 values, p = 0.50 reads
// index 250 and p = 0.99 index 495; the min keeps p = 1.0 on the last element.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// Time from each client's request to the moment its room is full.
void BM_MatchFiveHundredClients(benchmark::State& state)
{
    constexpr int CLIENTS = 500;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::unique_ptr<RealtimeClient>> clients;
        for (int i = 0; i < CLIENTS; ++i)
        {
            clients.push_back(std::make_unique<RealtimeClient>());
            clients.back()->SetGameVersion("5.0");
            clients.back()->Connect(Local());
        }
        if (!ServiceUntil(
                clients,
                [&] {
                    return std::all_of(clients.begin(), clients.end(),
                                       [](auto& c) { return c->IsConnected(); });
                },
                20000))
        {
            state.SkipWithError("not every client connected");
            return;
        }
        state.ResumeTiming();
        std::vector<Clock::time_point> asked(CLIENTS);
        // -1 marks a client still waiting, which also lets the loop below stamp each client just
        // once.
        std::vector<double> matchedMs(CLIENTS, -1.0);
        for (int i = 0; i < CLIENTS; ++i)
        {
            // Stamped per client just before its own request, so time spent issuing the later
            // requests counts towards its wait.
            asked[static_cast<size_t>(i)] = Clock::now();
            clients[static_cast<size_t>(i)]->JoinRandomOrCreate(RandomJoin());
        }
        int matched = 0;
        // The result is not needed: after a timeout, matched stays below CLIENTS and is reported
        // below.
        ServiceUntil(
            clients,
            [&]
            {
                // Runs once per round over all clients, so a match time is only as fine as one
                // round of 500 Service calls.
                for (size_t i = 0; i < clients.size(); ++i)
                {
                    const Room* room = clients[i]->CurrentRoom();
                    if (matchedMs[i] < 0 && room && room->players.size() == 2)
                    {
                        matchedMs[i] =
                            std::chrono::duration<double, std::milli>(Clock::now() - asked[i]).count();
                        ++matched;
                    }
                }
                return matched == CLIENTS;
            },
            20000);
        state.PauseTiming();
        // Third seats are looked for in two ways: by the player list each client sees, and by how
        // many clients name the same room. Three clients that all see each other in one room add 3
        // + 1 = 4, so the counter is a signal to compare with 0, not a number of rooms.
        std::map<std::string, int> seats;
        int overfull = 0;
        for (auto& c : clients)
            if (const Room* room = c->CurrentRoom())
            {
                ++seats[room->name];
                overfull += room->players.size() > 2 ? 1 : 0;
            }
        // Unmatched clients are left out, as their -1 would pull the percentiles down.
        std::vector<double> times;
        for (double t : matchedMs)
            if (t >= 0)
                times.push_back(t);
        state.counters["unmatched"] = CLIENTS - matched;
        state.counters["rooms"] = static_cast<double>(seats.size());
        state.counters["third_seats"] =
            overfull + static_cast<double>(
                           std::count_if(seats.begin(), seats.end(), [](auto& s) { return s.second > 2; }));
        state.counters["p50_ms"] = Percentile(times, 0.50);
        state.counters["p99_ms"] = Percentile(times, 0.99);
        if (matched != CLIENTS || seats.size() != CLIENTS / 2)
            state.SkipWithError("not every client ended in a full room of two");
        clients.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the server forgets them
        // The timer has to be running again when the loop ends, because the library stops it there
        // itself.
        state.ResumeTiming();
    }
}
// Wall time is what counts here, since much of the work happens in the server's process.
BENCHMARK(BM_MatchFiveHundredClients)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two players in a room; one sends calls for the other as fast as it can for 20,000 calls.
void BM_RelayedCallsPerSecond(benchmark::State& state)
{
    std::vector<std::unique_ptr<RealtimeClient>> pair;
    struct Counter : IClientListener
    {
        int64_t calls = 0;
        void OnRemoteCall(const ToClient::RpcCall&) override { ++calls; }
    } counter;
    for (int i = 0; i < 2; ++i)
    {
        pair.push_back(std::make_unique<RealtimeClient>());
        pair.back()->SetGameVersion("5.1-bench"); // a lobby of its own
        pair.back()->Connect(Local());
    }
    pair[1]->AddListener(counter);
    ServiceUntil(
        pair, [&] { return pair[0]->IsConnected() && pair[1]->IsConnected(); }, 10000);
    pair[0]->JoinRandomOrCreate(RandomJoin());
    // The first player is seated before the second asks, so there is already a room with a free
    // seat to find.
    ServiceUntil(
        pair, [&] { return pair[0]->InRoom(); }, 10000);
    pair[1]->JoinRandomOrCreate(RandomJoin());
    // Waits for the first player to see the second too, so that calls to Others have a receiver.
    ServiceUntil(
        pair, [&] { return pair[1]->InRoom() && pair[0]->CurrentRoom()->players.size() == 2; }, 10000);
    // The calls below are addressed to this view, so it is instantiated before the first one is
    // sent.
    const int32_t view = pair[0]->AllocateViewId();
    pair[0]->SendInstantiate({view, "Boat", {}, {}, 0, Value()});
    constexpr int64_t CALLS = 20000;
    const Array arguments{1, 2.5, "hit"};
    for (auto _ : state)
    {
        counter.calls = 0;
        int64_t sent = 0;
        const auto start = Clock::now();
        ServiceUntil(
            pair,
            [&]
            {
                // A window of calls in flight, as a busy match would keep.
                for (int k = 0; k < 64 && sent < CALLS && sent - counter.calls < 2048; ++k, ++sent)
                    pair[0]->SendRemoteCall(view, "Hit", Target::Others, arguments);
                return counter.calls >= CALLS;
            },
            60000);
        // The rate counts calls that arrived, not calls sent.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["calls_per_s"] = static_cast<double>(counter.calls) / seconds;
        if (counter.calls < CALLS)
            state.SkipWithError("not every call arrived");
    }
    // The counter is declared after the clients and so destroyed before them; it has to be
    // detached first.
    pair[1]->RemoveListener(counter);
}
BENCHMARK(BM_RelayedCallsPerSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What one frame's poll costs a connected client in a room with nothing happening.
void BM_IdleClientFrame(benchmark::State& state)
{
    std::vector<std::unique_ptr<RealtimeClient>> one;
    one.push_back(std::make_unique<RealtimeClient>());
    one[0]->SetGameVersion("5.2-bench");
    one[0]->Connect(Local());
    ServiceUntil(
        one, [&] { return one[0]->IsConnected(); }, 10000);
    one[0]->JoinRandomOrCreate(RandomJoin());
    ServiceUntil(
        one, [&] { return one[0]->InRoom(); }, 10000);
    for (auto _ : state)
        one[0]->Service();
    // Checked after the loop, since polls made outside a room would not be the cost meant here.
    if (!one[0]->InRoom())
        state.SkipWithError("the client left its room");
}
BENCHMARK(BM_IdleClientFrame)->Repetitions(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
