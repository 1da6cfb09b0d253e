/*
 * Starts the server program as child processes and checks, through HTTP and HTTPS clients and exit
 * statuses, how it picks ports, refuses bad requests, serves with a certificate, plays its fault
 * modes and ends. Servers meant to stay up run inside NavalBackendProcess, whose port a client
 * needs before it can connect; runs meant to end by themselves go through ExitStatusOf. The
 * fixture's temporary folder holds the databases and certificates, so the tests share no state
 * with each other.
 */
#include "tools/navalbackend/BackendServer.h"

#include "tests/Support/FileFaults.h"
#include "tests/Support/NavalBackendProcess.h"
#include "tests/Support/SelfSignedCertificate.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{

using nlohmann::json;
using Testing::NavalBackendProcess;

// Runs the program to its end; its exit status.
int ExitStatusOf(std::vector<std::string> arguments)
{
    // posix_spawn does not search PATH, so the program is given as a usable path, and the same
    // string serves as argv[0].
    arguments.insert(arguments.begin(), NAVAL_BACKEND_PROGRAM);
    // The pointers lead into the strings of arguments, which therefore must not change until the
    // program has been spawned.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // The argument array has to end with a null pointer, since its length is passed nowhere.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of a process. The -1 cannot be mistaken for an
    // exit status, because those run from 0 to 255.
    if (spawned != 0)
        return -1;
    int status = 0;
    // Waits without a time limit, so callers must pass arguments that make the program end by
    // itself.
    waitpid(pid, &status, 0);
    // A program killed by a signal also gives -1, so a crash does not pass for the expected 1 or
    // 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty uuid and secret make login register a new player, so this body succeeds on a fresh
// database without any preparation.
const std::string REGISTER = R"({"uuid":"","secret":"","name":"Ann","protocol_version":2})";

// GoogleTest builds a new fixture object for each test, hence a new folder. Server processes are
// locals of the test body and so are gone before m_folder is destroyed.
class BackendServerTest : public ::testing::Test
{
protected:
    std::string Db() const { return (m_folder.Path() / "b.sqlite").string(); }
    Testing::ScopedTempFolder m_folder;
};

TEST_F(BackendServerTest, PortZeroPicksAFreePortAndAnnouncesIt)
{
    NavalBackendProcess first({"--db", Db()});
    // Both servers are up at the same moment, so equal ports would be a real clash. Each has its
    // own database file, which leaves the port as the only thing they could compete for.
    NavalBackendProcess second({"--db", (m_folder.Path() / "c.sqlite").string()});
    EXPECT_GT(first.Port(), 0);
    EXPECT_NE(first.Port(), second.Port());
    EXPECT_EQ(first.BaseUrl(), "http://127.0.0.1:" + std::to_string(first.Port()) + "/");
    // Asking through the second port shows that the announced number is the one really listened
    // on.
    httplib::Client client("127.0.0.1", second.Port());
    const auto answer = client.Post("/login", REGISTER, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(json::parse(answer->body).at("name"), "Ann");
    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

TEST_F(BackendServerTest, BadRequestsOverHttpGetAJsonErrorAndTheServerGoesOn)
{
    NavalBackendProcess server({"--db", Db()});
    httplib::Client client("127.0.0.1", server.Port());
    struct Case
    {
        std::string path, body;
        int status;
    };
    // Bad shape, size or function name gives 400. The last row is well formed and differs only in
    // its version, 7 instead of 2, which gives 505.
    const Case cases[] = {
        {"/login", "{{{{", 400},
        {"/login", "\"just a string\"", 400},
        {"/nosuchfunction", "{}", 400},
        {"/login/extra", "{}", 400},
        {"/login", std::string(200 * 1024, 'x'), 400}, // past what the server reads at all
        {"/login", std::string(20 * 1024, ' '), 400},  // past what a request may hold
        {"/login", R"({"protocol_version":2,"name":["not","text"]})", 400},
        {"/login", R"({"protocol_version":7})", 505},
    };
    for (const Case& c : cases)
    {
        const auto answer = client.Post(c.path, c.body, "application/json");
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path << " " << c.body.substr(0, 40);
        // With exceptions switched off, text that is not JSON becomes a discarded value, so the
        // check below fails and prints the body instead of the test ending in a throw.
        const json error = json::parse(answer->body, nullptr, false);
        EXPECT_TRUE(error.is_object() && error.contains("error")) << answer->body;
    }
    // A GET on an unknown path gives 404, whereas a POST to an unknown function gave 400 above.
    const auto missing = client.Get("/nothing/here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The same client and process after eight refusals: none of them may have stopped the server.
    const auto stillServing = client.Post("/login", REGISTER, "application/json");
    ASSERT_TRUE(stillServing);
    EXPECT_EQ(stillServing->status, 200);
}

TEST_F(BackendServerTest, ServesHttpsWithItsCertificate)
{
    const Testing::SelfSignedCertificate certificate(m_folder.Path());
    NavalBackendProcess server(
        {"--db", Db(), "--cert", certificate.certFile.string(), "--key", certificate.keyFile.string()});
    EXPECT_EQ(server.BaseUrl().rfind("https://", 0), 0u);

    httplib::SSLClient trusting("127.0.0.1", server.Port());
    // The self-signed certificate acts as its own authority here, so verification can succeed
    // without the system's roots.
    trusting.set_ca_cert_path(certificate.certFile.c_str());
    trusting.enable_server_certificate_verification(true);
    const auto answer = trusting.Post("/login", REGISTER, "application/json");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);

    // This client verifies too but was not given the certificate. Its failure shows that the
    // success above came from trust in the certificate and not from skipped verification.
    httplib::SSLClient doubting("127.0.0.1", server.Port());
    doubting.enable_server_certificate_verification(true); // the system's roots only
    EXPECT_FALSE(doubting.Post("/login", REGISTER, "application/json"));
    httplib::Client plain("127.0.0.1", server.Port());
    const auto plainAnswer = plain.Post("/login", REGISTER, "application/json");
    // A plain request to the TLS port may get no answer or an error status; only a 200 would mean
    // it was served unencrypted.
    EXPECT_TRUE(!plainAnswer || plainAnswer->status != 200);
}

TEST_F(BackendServerTest, FaultModesMisbehaveAsNamed)
{
    struct Case
    {
        const char* fault;
        int status; // 0: no complete answer
        bool jsonBody;
    };
    // The garbage row has status 200 with a body that is no JSON object, so the status alone does
    // not tell a good answer.
    const Case cases[] = {
        {"403", 403, true},      {"505", 505, true},      {"500", 500, true},
        {"garbage", 200, false}, {"truncated", 0, false}, {"hangup", 0, false},
    };
    for (const Case& c : cases)
    {
        // The fault is a start argument, so each row needs a process of its own. It ends with the
        // loop turn, before the next one opens the same database.
        NavalBackendProcess server({"--db", Db(), "--fault", c.fault});
        httplib::Client client("127.0.0.1", server.Port());
        const auto answer = client.Post("/login", REGISTER, "application/json");
        if (c.status == 0)
        {
            EXPECT_FALSE(answer) << c.fault;
            continue;
        }
        ASSERT_TRUE(answer) << c.fault;
        EXPECT_EQ(answer->status, c.status) << c.fault;
        EXPECT_EQ(json::parse(answer->body, nullptr, false).is_object(), c.jsonBody) << c.fault;
    }
    // The slow fault answers only after its delay; the client here waits no longer than 1 s.
    NavalBackendProcess slow({"--db", Db(), "--fault", "slow", "--fault-delay", "20"});
    httplib::Client client("127.0.0.1", slow.Port());
    client.set_read_timeout(1, 0);
    EXPECT_FALSE(client.Post("/login", REGISTER, "application/json"));
    EXPECT_EQ(slow.Stop(), 0); // stopping wakes the waiting answer
}

TEST_F(BackendServerTest, ExitStatusNamesWhatWentWrong)
{
    EXPECT_EQ(ExitStatusOf({"--help"}), 0);
    // 70000 is above 65535, the highest port. Like an unknown fault or option it is a usage error
    // and gives 2.
    EXPECT_EQ(ExitStatusOf({"--port", "70000"}), 2);
    EXPECT_EQ(ExitStatusOf({"--fault", "everything"}), 2);
    EXPECT_EQ(ExitStatusOf({"--frobnicate", "1"}), 2);
    // From here on the options are well formed but the server cannot be set up with them, which
    // gives 1. Port 0 keeps a busy port from being the cause.
    EXPECT_EQ(
        ExitStatusOf({"--port", "0", "--db", (m_folder.Path() / "no" / "such" / "dir.sqlite").string()}), 1);
    EXPECT_EQ(ExitStatusOf({"--port", "0", "--db", Db(), "--cert", (m_folder.Path() / "none.pem").string(),
                            "--key", (m_folder.Path() / "none.key").string()}),
              1);
    // The country code must be two capital letters. A bad entry counts as a failed setup, not as a
    // usage error.
    EXPECT_EQ(ExitStatusOf({"--port", "0", "--db", Db(), "--geo-entry", "127.0.0.0/8=Germany"}), 1);
}

} // namespace
