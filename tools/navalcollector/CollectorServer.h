#pragma once
// A local receiver of analytics batches in the shape Amplitude's HTTP API takes them
// (POST /2/httpapi with {"api_key", "events": [...]}): it checks each batch as that API
// does, de-duplicates events by insert_id, keeps what it accepts (in memory, and as JSON
// lines in a file when asked), and can answer with a chosen failure for tests.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib
{
class Server;
}

namespace NavalCollector
{

struct CollectorOptions
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: a free port
    std::optional<std::filesystem::path> outFile;
    int failStatus = 0;        // answer every batch with this status (0: accept) ...
    int failCount = -1;        // ... for this many batches (-1: always)
    int retryAfterSeconds = 0; // sent with a 429
    int delayMilliseconds = 0; // before answering
    size_t maxBodyBytes = 1000 * 1000;
    size_t maxEventsPerBatch = 2000;
    bool echo = false; // print one line per accepted event
};

class CollectorServer
{
public:
    explicit CollectorServer(CollectorOptions options);
    ~CollectorServer();
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    // Binds and serves on a thread of its own; false when the address cannot be used.
    bool Start();
    void Stop();
    [[nodiscard]] int Port() const noexcept { return m_port; }
    [[nodiscard]] std::string BaseUrl() const;

    // Events accepted so far (each once), and the batches received, accepted or not.
    [[nodiscard]] std::vector<std::string> AcceptedEvents() const;
    [[nodiscard]] size_t BatchesReceived() const noexcept { return m_batches; }
    [[nodiscard]] size_t DuplicatesDropped() const noexcept { return m_duplicates; }

    // The answer to one batch body: status and JSON text. Public for the fuzz target.
    struct Answer
    {
        int status;
        std::string body;
    };
    Answer Receive(const std::string& body);

private:
    CollectorOptions m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::vector<std::string> m_accepted;
    std::set<std::string> m_insertIds;
    std::atomic<size_t> m_batches{0};
    std::atomic<size_t> m_duplicates{0};
    int m_failuresLeft;
};

} // namespace NavalCollector
