// Bounded load on the local backend, loopback only: starts navalbackend on a free port with a
// fresh database, then 200 clients at once each register and report 10 results (one request
// at a time per client). Afterwards every player's board entry must hold exactly its games
// (none lost, none counted twice). Prints the p50, p99 and maximum request latency.
//   BackendLoad [--clients N] [--reports N] [--db FILE|postgresql://...]

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A port of 0 means that the backend did not come up.
struct Server
{
    pid_t pid = 0;
    int port = 0;
};

// Spawns the backend with its standard output on a pipe and takes the port from the first line it
// prints, as the number after the last colon: a line ending in ":8123" gives 8123. Without a pipe,
// a line or a colon the port is 0.
Server Start(const std::string& db)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    std::vector<std::string> args = {NAVAL_BACKEND_PROGRAM, "--port", "0", "--db", db, "--threads", "64"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn;
    // posix_spawn finds the end of the list by its null.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    Server server;
    posix_spawn(&server.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read below would wait forever when the
    // child exits without printing a line.
    close(out[1]);
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    server.port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    return server;
}

} // namespace

int main(int argc, char** argv)
{
    int clients = 200, reports = 10;
    std::string db;
    // Options are read as pairs of name and value; a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        // Text that is not a number reads as 0 and is raised to 1 by the clamp.
        if (name == "--clients")
            clients = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
        else if (name == "--reports")
            reports = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
        else if (name == "--db")
            db = argv[i + 1];
    }
    // The process id keeps the folders of simultaneous runs apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("naval-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (db.empty())
        db = (folder / "load.sqlite").string();
    const Server server = Start(db);
    if (server.port <= 0)
    {
        std::fprintf(stderr, "BackendLoad: navalbackend did not start\n");
        return 1;
    }

    // Guards latencies, to which all client threads append. identities and expected need no lock:
    // each thread writes only its own element, and main reads them after the joins.
    std::mutex mutex;
    std::vector<double> latencies; // milliseconds
    std::atomic<int> failures{0};
    std::vector<std::pair<std::string, std::string>> identities(static_cast<size_t>(clients));
    std::vector<std::pair<int, int>> expected(static_cast<size_t>(clients));
    // Posts one request and records its latency whether it succeeds or not. A failed request gives
    // a null json and a body that is not JSON gives a discarded one, since parse is told not to
    // throw; callers therefore test the result before reading members.
    const auto timed = [&](httplib::Client& client, const std::string& path, const json& body) -> json
    {
        const auto start = Clock::now();
        const auto answer = client.Post(path, body.dump(), "application/json");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        {
            std::lock_guard lock(mutex);
            latencies.push_back(ms);
        }
        if (!answer || answer->status != 200)
        {
            // Only the first three failures are printed, but all are counted.
            if (failures++ < 3)
                std::fprintf(stderr, "BackendLoad: %s failed: %s\n", path.c_str(),
                             answer ? std::to_string(answer->status).c_str()
                                    : httplib::to_string(answer.error()).c_str());
            return json();
        }
        return json::parse(answer->body, nullptr, false);
    };
    const auto wallStart = Clock::now();
    std::vector<std::thread> threads;
    // c is captured by value because the loop goes on changing it while the threads run.
    for (int c = 0; c < clients; ++c)
        threads.emplace_back(
            [&, c]
            {
                httplib::Client client("127.0.0.1", server.port);
                client.set_read_timeout(30, 0);
                const json login =
                    timed(client, "/login",
                          {{"uuid", ""}, {"secret", ""}, {"name", "load"}, {"protocol_version", 2}});
                // A failed login leaves the expected counts at zero; the failure itself is already
                // counted by timed.
                if (!login.is_object())
                    return;
                identities[c] = {login.at("uuid"), login.at("secret")};
                int won = 0, lost = 0;
                for (int r = 0; r < reports; ++r)
                {
                    // A fixed mix of wins and losses for each client. For c = 0 the reports r = 0,
                    // 3, 6 and 9 give a remainder of 0 and are losses, so 10 reports end at 6 won
                    // and 4 lost.
                    const bool victory = (r * 7 + c) % 3 != 0;
                    (victory ? won : lost) += 1;
                    // Carries the running totals, not the single match: the third report of client
                    // 0 says 2 won and 1 lost.
                    timed(client, "/reportWeeklyLeaderboard",
                          {{"uuid", identities[c].first},
                           {"secret", identities[c].second},
                           {"data",
                            {{"won", won}, {"lost", lost}, {"lastMatchResult", victory ? "won" : "lost"}}},
                           {"protocol_version", 2}});
                }
                expected[c] = {won, lost};
            });
    for (std::thread& t : threads)
        t.join();
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();

    // Every player's own entry on both boards, and the sum over all of them.
    int wrong = 0;
    int64_t totalWon = 0, totalLost = 0, expectedWon = 0, expectedLost = 0;
    httplib::Client reader("127.0.0.1", server.port);
    for (int c = 0; c < clients; ++c)
    {
        expectedWon += expected[c].first;
        expectedLost += expected[c].second;
        const auto answer = reader.Post("/getWeeklyLeaderboard",
                                        json{{"uuid", identities[c].first},
                                             {"secret", identities[c].second},
                                             {"count", 1},
                                             {"protocol_version", 2}}
                                            .dump(),
                                        "application/json");
        // No answer and an unreadable one both fail the is_object test below and count as a wrong
        // player.
        const json board = answer ? json::parse(answer->body, nullptr, false) : json();
        if (!board.is_object() || !board.contains("total"))
        {
            ++wrong;
            continue;
        }
        const json& mine = board.at("total").at("myData");
        const json& week = board.at("week").at("myData");
        totalWon += mine.at("won").get<int64_t>();
        totalLost += mine.at("lost").get<int64_t>();
        // The players registered during this run, so the week's entry must equal the total one in
        // every field.
        if (mine.at("won") != expected[c].first || mine.at("lost") != expected[c].second || week != mine)
            ++wrong;
    }
    // The child is reaped before its database folder is removed.
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    std::error_code ignored;
    // With an error code, a failed removal neither throws nor changes the result.
    std::filesystem::remove_all(folder, ignored);

    // The percentiles index into the sorted list at q * (n - 1), rounded down. The default run
    // makes 200 * 11 = 2200 timed requests, so p50 is element 1099 and p99 is element 2177; the
    // board reads are not among them.
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q)
    { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
    std::printf("clients=%d reports=%d requests=%zu failed=%d wall=%.2fs\n", clients, reports,
                latencies.size(), failures.load(), wall);
    std::printf("latency ms: p50=%.2f p99=%.2f max=%.2f\n", at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    std::printf("totals: won=%lld/%lld lost=%lld/%lld players with wrong counts=%d\n",
                static_cast<long long>(totalWon), static_cast<long long>(expectedWon),
                static_cast<long long>(totalLost), static_cast<long long>(expectedLost), wrong);
    const bool exact = failures == 0 && wrong == 0 && totalWon == expectedWon && totalLost == expectedLost;
    std::printf("%s\n", exact ? "exact: every report counted once" : "NOT EXACT");
    return exact ? 0 : 1;
}
