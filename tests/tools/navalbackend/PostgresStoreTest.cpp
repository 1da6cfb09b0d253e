// Two navalbackend processes on one throw-away PostgreSQL cluster (initdb and pg_ctl in a
// temporary folder): concurrent registrations and reports through both are all counted,
// exactly once.

#include "tests/Support/FileFaults.h"
#include "tests/Support/NavalBackendProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{

using nlohmann::json;

// Tries fixed folders in order and takes the first hit, without PATH. The versioned folder is
// there because some distributions keep initdb and pg_ctl out of the usual program folders. An
// empty result means the program was not found.
std::string FindProgram(const char* name)
{
    for (const char* folder : {"/usr/local/bin", "/usr/bin", "/usr/lib/postgresql/15/bin"})
        if (std::filesystem::exists(std::filesystem::path(folder) / name))
            return (std::filesystem::path(folder) / name).string();
    return {};
}

// Binds a socket to port 0, which lets the kernel choose, and reads the choice back. The socket is
// closed again so that the database server can bind the port itself.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Socket addresses are in network byte order, hence htonl here and ntohs on return. The port
    // stays zero from the initialisation.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// A database cluster of its own in a temporary folder, on a free loopback port. The cluster
// refuses to run as root: then it runs as the "postgres" account.
class ThrowAwayCluster
{
public:
    // Each early return leaves m_ready false, so a machine without PostgreSQL skips the test
    // instead of failing it.
    ThrowAwayCluster() : m_port(FreePort())
    {
        m_initdb = FindProgram("initdb");
        m_pgCtl = FindProgram("pg_ctl");
        if (m_initdb.empty() || m_pgCtl.empty())
            return;
        if (geteuid() == 0)
        {
            const passwd* account = getpwnam("postgres");
            if (!account)
                return;
            // The folder was made by root, and the postgres account must be able to create the
            // data folder inside it. This has to happen before initdb runs.
            std::filesystem::permissions(m_folder.Path(), std::filesystem::perms::all);
            if (chown(m_folder.Path().c_str(), account->pw_uid, account->pw_gid) != 0)
                return;
            // Put before each command, also the one that stops the cluster; it stays empty for an
            // ordinary user.
            m_as = "runuser -u postgres -- ";
        }
        const std::string data = (m_folder.Path() / "data").string();
        const std::string folder = m_folder.Path().string();
        // The start runs only if initdb succeeded. Trust authentication for the user naval lets
        // Url() do without a password. The -w option waits until the server accepts connections,
        // so Ready() means it can be used at once. The -k option puts the Unix socket into the
        // temporary folder, since the system's socket folder may not be writable. Skipping syncs
        // is faster and costs nothing for data that is thrown away.
        m_ready =
            Run(m_as + "'" + m_initdb + "' -D '" + data + "' -U naval --auth=trust -E UTF8 --no-sync") &&
            Run(m_as + "'" + m_pgCtl + "' -D '" + data + "' -l '" + folder + "/log' -w -o \"-k '" + folder +
                "' -c listen_addresses=127.0.0.1 -p " + std::to_string(m_port) + " -c fsync=off\" start");
        m_started = m_ready;
    }
    ~ThrowAwayCluster()
    {
        // An immediate stop skips the orderly shutdown, which is enough for data about to be
        // deleted. It runs in the destructor's body, so the folder still exists at this point.
        if (m_started)
            Run(m_as + "'" + m_pgCtl + "' -D '" + (m_folder.Path() / "data").string() +
                "' -m immediate stop");
    }

    [[nodiscard]] bool Ready() const noexcept { return m_ready; }
    [[nodiscard]] std::string Url() const
    {
        // initdb always creates the postgres database, so no other has to be made first.
        return "postgresql://naval@127.0.0.1:" + std::to_string(m_port) + "/postgres";
    }

private:
    static bool Run(const std::string& command)
    {
        // The output is discarded; only exit status 0 counts as success.
        return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
    }

    Testing::ScopedTempFolder m_folder;
    int m_port;
    std::string m_initdb, m_pgCtl, m_as;
    bool m_ready = false;
    bool m_started = false;
};

// Gives a null value when there was no answer or a status other than 200. Callers can tell this
// from a real answer with is_object().
json Post(httplib::Client& client, const std::string& function, json body)
{
    body["protocol_version"] = 2;
    const auto answer = client.Post("/" + function, body.dump(), "application/json");
    if (!answer || answer->status != 200)
        return json();
    return json::parse(answer->body);
}

TEST(PostgresStore, TwoServersOnOneDatabaseCountEveryConcurrentReportOnce)
{
    ThrowAwayCluster cluster;
    if (!cluster.Ready())
        GTEST_SKIP() << "no PostgreSQL cluster could be made here (scripts/setup installs postgresql)";
    // Both servers are declared after the cluster, so they are destroyed before the database they
    // use is stopped.
    Testing::NavalBackendProcess first({"--db", cluster.Url()});
    Testing::NavalBackendProcess second({"--db", cluster.Url()});

    constexpr int PLAYERS = 16;
    constexpr int GAMES = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    // Sized before the threads start, so each thread writes only its own element and nothing is
    // moved under the others. The main thread reads them after the joins.
    std::vector<std::string> uuids(PLAYERS), secrets(PLAYERS);
    for (int p = 0; p < PLAYERS; ++p)
        clients.emplace_back(
            [&, p]
            {
                httplib::Client a("127.0.0.1", first.Port()), b("127.0.0.1", second.Port());
                // Odd players register through the first server and even ones through the second,
                // then report through both. Each server must therefore accept identities that the
                // other one issued.
                const json login =
                    Post(p % 2 ? a : b, "login", {{"uuid", ""}, {"secret", ""}, {"name", "P"}});
                if (!login.is_object())
                {
                    ++failures;
                    return;
                }
                uuids[p] = login.at("uuid");
                secrets[p] = login.at("secret");
                int won = 0, lost = 0;
                for (int g = 0; g < GAMES; ++g)
                {
                    // Every third game is lost, shifted by the player's number. Player 0 loses
                    // games 0, 3, 6 and 9 and ends at 6/4; player 1 loses games 2, 5 and 8 and
                    // ends at 7/3.
                    const bool victory = (g + p) % 3 != 0;
                    (victory ? won : lost) += 1;
                    const json report = {
                        {"uuid", uuids[p]},
                        {"secret", secrets[p]},
                        {"data",
                         {{"won", won}, {"lost", lost}, {"lastMatchResult", victory ? "won" : "lost"}}}};
                    // The same report through both servers at once: counted once.
                    std::thread twin([&] { Post(b, "reportWeeklyLeaderboard", report); });
                    if (Post(a, "reportWeeklyLeaderboard", report).value("status", "") != "ok")
                        ++failures;
                    // Both copies of this report are finished before the next game, so the totals
                    // sent never overtake each other. It also keeps b in use by one thread at a
                    // time.
                    twin.join();
                }
            });
    for (std::thread& t : clients)
        t.join();
    ASSERT_EQ(failures.load(), 0);

    httplib::Client reader("127.0.0.1", second.Port());
    int64_t totalWon = 0, totalLost = 0, expectedWon = 0, expectedLost = 0;
    // Repeats the rule for wins and losses from above. Six players end at 6/4 and ten at 7/3, so
    // 106 wins and 54 losses are expected.
    for (int p = 0; p < PLAYERS; ++p)
        for (int g = 0; g < GAMES; ++g)
            ((g + p) % 3 != 0 ? expectedWon : expectedLost) += 1;
    const json board =
        Post(reader, "getWeeklyLeaderboard", {{"uuid", uuids[0]}, {"secret", secrets[0]}, {"count", 100}});
    ASSERT_TRUE(board.is_object());
    ASSERT_EQ(board.at("total").at("top").size(), static_cast<size_t>(PLAYERS));
    for (const json& row : board.at("week").at("top"))
    {
        totalWon += row.at("won").get<int64_t>();
        totalLost += row.at("lost").get<int64_t>();
        // Checked for each player as well, so that a game counted twice for one cannot hide a game
        // lost for another.
        EXPECT_EQ(row.at("won").get<int64_t>() + row.at("lost").get<int64_t>(), GAMES);
    }
    EXPECT_EQ(totalWon, expectedWon);
    EXPECT_EQ(totalLost, expectedLost);
    // Both servers rank the same board.
    httplib::Client other("127.0.0.1", first.Port());
    // Compares the whole answers, order included. Many players are tied at 7/3 or 6/4, so both
    // servers have to break ties in the same way.
    EXPECT_EQ(
        Post(other, "getWeeklyLeaderboard", {{"uuid", uuids[0]}, {"secret", secrets[0]}, {"count", 100}}),
        board);
    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

} // namespace
