/*
 * Drives the HTTP client against real servers on loopback ports inside the test process. Sending
 * returns a task at once, and the tests then run frames until it completes, while the handlers
 * answer on the server's threads. Limits and the extra authority file are static settings of the
 * client, so the fixture sets its own and puts things back afterwards. The tests cover a plain
 * exchange, the ways a request can fail, certificate checks and a process forked in the middle of
 * a transfer.
 */
#include "Engine/Platform/Http.h"

#include "tests/Support/FileFaults.h"
#include "tests/Support/SelfSignedCertificate.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A real HTTP(S) server in the test process on a free loopback port.
class LocalServer
{
public:
    explicit LocalServer(std::unique_ptr<httplib::Server> server) : m_server(std::move(server))
    {
        m_server->set_keep_alive_max_count(1); // no idle connection holds up stop()
        // The port is bound before the thread starts, so Url() is valid as soon as the constructor
        // returns, and an early connection waits until the server accepts it.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    }
    ~LocalServer()
    {
        // Stopping makes listen_after_bind return, without which the join would wait forever. The
        // join cannot be left out: destroying a thread that is still joinable ends the process.
        m_server->stop();
        m_thread.join();
    }
    // A test must add its routes before it sends the request that needs them, since the server is
    // already listening.
    httplib::Server& Server() { return *m_server; }
    [[nodiscard]] std::string Url(const std::string& scheme, const std::string& path) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

class HttpTest : public Testing::WorldTest
{
protected:
    HttpTest()
    {
        // Saved before the change below, because the limits outlast this fixture and would
        // otherwise reach later tests.
        m_limits = Engine::HttpClient::Limits();
        Engine::HttpClient::SetLimits({2, 1, 10, 1024});
    }
    ~HttpTest() override
    {
        Engine::HttpClient::SetLimits(m_limits);
        // Clears the extra authority even when a test stopped at a failed assertion, so no later
        // test trusts its certificate.
        Engine::HttpClient::SetExtraCaFile({});
    }

    // Frames until the request completes; a bound, not a speed goal.
    Engine::HttpResponse Await(const Engine::Task<Engine::HttpResponse>& task)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline)
        {
            // The request moves forward with the frames; the short sleep gives the server's
            // threads time between them.
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task.IsCompleted());
        // A request that never finished gives an empty response and a failed check, so the result
        // of an open task is never read.
        return task.IsCompleted() ? task.Result() : Engine::HttpResponse{};
    }

    Engine::HttpLimits m_limits;
};

TEST_F(HttpTest, PostsBodyAndHeadersAndReadsTheAnswerInALaterFrame)
{
    LocalServer local(std::make_unique<httplib::Server>());
    // The handler fills these on a server thread. The checks read them only once the answer is in,
    // and so after the handler has set them.
    std::string seenBody, seenType, seenMethod;
    local.Server().Post("/echo",
                        [&](const httplib::Request& req, httplib::Response& res)
                        {
                            seenBody = req.body;
                            seenType = req.get_header_value("Content-Type");
                            seenMethod = req.method;
                            res.set_content("got " + req.body, "text/plain");
                        });
    Engine::HttpRequest request{
        "POST", local.Url("http", "/echo"), {{"Content-Type", "application/json"}}, "{\"a\":1}", {}};
    const Engine::Task<Engine::HttpResponse> task = Engine::Http::Send(request);
    EXPECT_FALSE(task.IsCompleted()); // nothing blocks in the call
    const Engine::HttpResponse response = Await(task);
    EXPECT_TRUE(response.Succeeded());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "got {\"a\":1}");
    EXPECT_EQ(seenBody, "{\"a\":1}");
    EXPECT_EQ(seenType, "application/json");
    EXPECT_EQ(seenMethod, "POST");
    // A finished request must not stay on the client's list.
    EXPECT_EQ(World().GetSystem<Engine::HttpClient>().PendingCount(), 0u);
}

TEST_F(HttpTest, FailuresAreTold)
{
    LocalServer local(std::make_unique<httplib::Server>());
    local.Server().Get("/missing", [](const httplib::Request&, httplib::Response& res)
                       { res.status = 404, res.set_content("nope", "text/plain"); });
    local.Server().Get("/created", [](const httplib::Request&, httplib::Response& res)
                       { res.status = 201, res.set_content("made", "text/plain"); });
    // Sleeps beyond the stall limit, so the client gives up first; its late answer must not
    // disturb the cases that follow.
    local.Server().Get("/silent",
                       [](const httplib::Request&, httplib::Response& res) {
                           std::this_thread::sleep_for(std::chrono::milliseconds(2500)),
                               res.set_content("late", "text/plain");
                       });
    // 4096 bytes, against the 1024 set by the fixture.
    local.Server().Get("/huge", [](const httplib::Request&, httplib::Response& res)
                       { res.set_content(std::string(4096, 'x'), "text/plain"); });
    // What each request must end as. The two flags tell apart a request without a usable answer
    // and an answer that is itself an error; 201 sets neither and is still no success. The status
    // is 0 where no answer began, while "/huge" keeps its 200 because the status came before the
    // body grew too long.
    struct Case
    {
        std::string method, url;
        long status;
        bool networkError, httpError;
        std::string body;
    };
    // The server would answer a PUT with some status even without a route for it, so the 0 in that
    // row shows that the client refused the method itself.
    const Case cases[] = {
        {"GET", local.Url("http", "/missing"), 404, false, true, "nope"},
        {"GET", local.Url("http", "/created"), 201, false, false, "made"}, // not 200: no success
        {"GET", local.Url("http", "/silent"), 0, true, false, ""},         // the stall limit ends it
        {"GET", local.Url("http", "/huge"), 200, true, false, ""},         // past the answer limit
        {"GET", "http://127.0.0.1:1/", 0, true, false, ""},                // nobody listens
        {"GET", "ftp://127.0.0.1/file", 0, true, false, ""},
        {"PUT", local.Url("http", "/created"), 0, true, false, ""},
        {"GET", "", 0, true, false, ""},
    };
    for (const Case& c : cases)
    {
        const Engine::HttpResponse response = Await(Engine::Http::Send({c.method, c.url, {}, {}, {}}));
        EXPECT_FALSE(response.Succeeded()) << c.url;
        EXPECT_EQ(response.status, c.status) << c.url;
        EXPECT_EQ(response.networkError, c.networkError) << c.url;
        EXPECT_EQ(response.httpError, c.httpError) << c.url;
        // An error text is there exactly when one of the flags is set: 404 has one, 201 has none.
        EXPECT_EQ(response.error.empty(), !c.networkError && !c.httpError) << c.url;
        // After a network error the body is left unchecked, so how much of "/huge" is kept is not
        // fixed here.
        if (!c.networkError)
        {
            EXPECT_EQ(response.body, c.body) << c.url;
        }
    }
}

TEST_F(HttpTest, TlsPeersAreVerifiedAgainstTheSystemRootsAndTheExtraAuthority)
{
    Testing::ScopedTempFolder folder;
    // The folder is declared before the certificate and the server, so the files outlive both.
    const Testing::SelfSignedCertificate certificate(folder.Path());
    LocalServer local(
        std::make_unique<httplib::SSLServer>(certificate.certFile.c_str(), certificate.keyFile.c_str()));
    local.Server().Get("/", [](const httplib::Request&, httplib::Response& res)
                       { res.set_content("safe", "text/plain"); });

    // A self-signed certificate has no system root behind it, so the request must fail without
    // handing over any of the body.
    const Engine::HttpResponse untrusted =
        Await(Engine::Http::Send({"GET", local.Url("https", "/"), {}, {}, {}}));
    EXPECT_TRUE(untrusted.networkError);
    EXPECT_EQ(untrusted.body, "");

    // Trusted for one request only, then for every request of the client.
    Engine::HttpRequest once{"GET", local.Url("https", "/"), {}, {}, {}};
    once.extraCaFile = certificate.certFile;
    EXPECT_TRUE(Await(Engine::Http::Send(once)).Succeeded());
    // The same request without the file fails again: trust given to one request does not pass to
    // the next.
    EXPECT_TRUE(Await(Engine::Http::Send({"GET", local.Url("https", "/"), {}, {}, {}})).networkError);
    // Applies to the client that is already running, from its next request on.
    Engine::HttpClient::SetExtraCaFile(certificate.certFile);
    const Engine::HttpResponse trusted =
        Await(Engine::Http::Send({"GET", local.Url("https", "/"), {}, {}, {}}));
    EXPECT_TRUE(trusted.Succeeded()) << trusted.error;
    EXPECT_EQ(trusted.body, "safe");

    // The name must match as well: the certificate is for 127.0.0.1 and localhost only.
    Testing::ScopedTempFolder other;
    const Testing::SelfSignedCertificate elsewhere(other.Path(), "example.invalid");
    Engine::HttpClient::SetExtraCaFile(elsewhere.certFile);
    EXPECT_TRUE(Await(Engine::Http::Send({"GET", local.Url("https", "/"), {}, {}, {}})).networkError);
}

// A forked copy (a balance run's match) must leave the parent's transfers and connections
// alone: it fails what it inherited, sends nothing of its own, and the parent still gets its
// answer.
TEST_F(HttpTest, AForkedCopyGoneOfflineLeavesTheParentsTransfersAlone)
{
    LocalServer local(std::make_unique<httplib::Server>());
    // Set on a server thread and polled by the test's thread, hence atomic.
    std::atomic<bool> slowArrived = false;
    // The logger runs on the server's threads, so the list is locked there and again where the
    // test reads it.
    std::mutex pathsMutex;
    std::vector<std::string> paths;
    local.Server().set_logger(
        [&](const httplib::Request& req, const httplib::Response&)
        {
            std::lock_guard lock(pathsMutex);
            paths.push_back(req.path);
        });
    local.Server().Get("/slow",
                       [&](const httplib::Request&, httplib::Response& res)
                       {
                           slowArrived = true;
                           // Holds the answer back so that the request is still open when the
                           // process forks.
                           std::this_thread::sleep_for(std::chrono::milliseconds(400));
                           res.set_content("parent's", "text/plain");
                       });
    local.Server().Get("/child", [](const httplib::Request&, httplib::Response& res)
                       { res.set_content("child's", "text/plain"); });

    const Engine::Task<Engine::HttpResponse> slow =
        Engine::Http::Send({"GET", local.Url("http", "/slow"), {}, {}, {}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!slowArrived && std::chrono::steady_clock::now() < deadline)
    {
        RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without a request under way the child would inherit nothing, and its checks would mean
    // nothing.
    ASSERT_TRUE(slowArrived) << "the request is on its way before the fork";

    // Only the calling thread lives on in the child, so the server's threads stay with the parent.
    // Anything the child sent would reach the parent's server and show up in the list of paths.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Every way out of this block is _exit. A normal return would run the server's destructor,
    // which would join a thread that does not exist in the child.
    if (child == 0)
    {
        // Exit codes say which check failed; nothing of the test framework runs here.
        Engine::HttpClient& http = World().GetSystem<Engine::HttpClient>();
        http.GoOffline();
        // No frame has run since going offline, so the inherited task must complete within that
        // call, with an error text that begins with "offline".
        if (!slow.IsCompleted() || !slow.Result().networkError || slow.Result().error.find("offline") != 0)
            ::_exit(2);
        const Engine::Task<Engine::HttpResponse> own =
            http.Send({"GET", local.Url("http", "/child"), {}, {}, {}});
        // A request sent while offline fails inside Send itself, again without a frame.
        if (!own.IsCompleted() || !own.Result().networkError)
            ::_exit(3);
        // 100 rounds of at least 5 ms last 500 ms or more, longer than the 400 ms of "/slow". The
        // parent's answer thus arrives while the child still runs frames, and a child that read
        // from the shared connection would take it away.
        for (int i = 0; i < 100; ++i) // frames, as a match would run: the poll finds nothing to do
        {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::_exit(http.PendingCount() == 0 ? 0 : 4);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this comes before the code is looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: the inherited request was not failed, 3: the copy sent, 4: left pending";

    // The parent ran no frames while it waited for the child, so it picks up the answer only now.
    const Engine::HttpResponse answer = Await(slow);
    EXPECT_TRUE(answer.Succeeded()) << answer.error;
    EXPECT_EQ(answer.body, "parent's");
    EXPECT_TRUE(Await(Engine::Http::Send({"GET", local.Url("http", "/child"), {}, {}, {}})).Succeeded())
        << "the parent is still online";
    std::lock_guard lock(pathsMutex);
    // "/child" stands here once, for the parent's own request; one from the copy would add a
    // second.
    EXPECT_EQ(paths, (std::vector<std::string>{"/slow", "/child"})) << "only the parent's requests arrived";
}

} // namespace
