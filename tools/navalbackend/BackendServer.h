#pragma once
// The HTTP face of the backend service: POST /<function> with a JSON body, GET /feeder/geo.
// Plain HTTP, or HTTPS with a certificate and key. Fault modes make it misbehave on purpose,
// so that tests can watch the game survive each way a real server fails.

#include "tools/navalbackend/BackendService.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace httplib
{
class Server;
}

namespace NavalBackend
{

enum class Fault
{
    None,
    Status403, // every call answers 403 with a JSON error
    Status505,
    Status500,
    Garbage,   // 200 with a body that is not JSON
    Truncated, // 200 that promises more bytes than it sends, then hangs up
    Slow,      // accepts, then sends nothing for `faultDelaySeconds`
    Hangup,    // accepts connections and closes them without a word
};

[[nodiscard]] std::optional<Fault> ParseFault(std::string_view name);

struct ServerSettings
{
    std::string host = "127.0.0.1";
    int port = 0;         // 0 picks a free port
    std::string certFile; // both set: HTTPS
    std::string keyFile;
    Fault fault = Fault::None;
    int faultDelaySeconds = 30;
    int threads = 32; // requests served at once
};

class BackendServer
{
public:
    // Throws std::runtime_error when the certificate or key cannot be used.
    BackendServer(BackendService& service, ServerSettings settings);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds the listening socket; answers the port. Throws std::runtime_error on failure.
    int Bind();
    // Serves until Stop; call after Bind.
    void Run();
    // From any thread; also wakes a slow fault's waiting answers.
    void Stop();

    [[nodiscard]] bool IsTls() const noexcept { return !m_settings.certFile.empty(); }
    [[nodiscard]] int Port() const noexcept { return m_port; }

private:
    void Route();
    void RunHangup();
    // Sleeps for the slow fault's delay unless the server stops first.
    void WaitOrStop();

    BackendService* m_service;
    ServerSettings m_settings;
    std::unique_ptr<httplib::Server> m_http;
    int m_port = 0;
    int m_hangupSocket = -1;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_stopped;
};

} // namespace NavalBackend
