#pragma once
// HTTP requests through libcurl's multi interface, polled once per frame from the main thread
// (frame step 2, before the interface events): no call blocks the frame and no thread is
// made. `co_await Http::Send(request)` resumes the caller in the frame the answer completes.
// TLS peers are always verified; a setting may name one extra CA file (a local server's own
// certificate) on top of the system's roots. Connect, stall and total limits end a dead
// transfer as a network error.

#include "Engine/Async/Task.h"
#include "Engine/Core/World.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Engine
{

struct HttpRequest
{
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // One more trusted certificate authority (PEM) for this request, on top of the system's
    // roots and the client-wide one; empty for none.
    std::filesystem::path extraCaFile;
};

struct HttpResponse
{
    long status = 0;           // 0 when no answer arrived
    std::string body;          // what arrived, also for errors
    bool networkError = false; // no complete answer: refused, timed out, TLS failure, cut short
    bool httpError = false;    // an answer with status 400 or above
    std::string error;         // the transport's description of the failure; empty on success

    // No network error, no HTTP error, status 200.
    [[nodiscard]] bool Succeeded() const noexcept { return !networkError && !httpError && status == 200; }
};

struct HttpLimits
{
    int connectSeconds = 10;                   // to open the connection (TLS included)
    int stallSeconds = 15;                     // with less than one byte a second going either way
    int totalSeconds = 60;                     // for the whole transfer
    size_t maxResponseBytes = 4 * 1024 * 1024; // a longer answer is cut and fails
};

class HttpClient final : public ISystem
{
public:
    explicit HttpClient(World& world);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer at once; the task completes in a later frame. Empty URL, unknown
    // method or a scheme other than http/https complete as a network error.
    Task<HttpResponse> Send(HttpRequest request);

    // Moves every transfer along without waiting; completes the finished ones.
    void EarlyUpdate() override;
    [[nodiscard]] int Order() const override { return -100; }
    [[nodiscard]] size_t PendingCount() const noexcept { return m_transfers.size(); }

    // For a forked copy of the process, whose transfers and open connections are the
    // parent's: lets go of them without a byte sent or a socket closed on them, fails the
    // requests that were waiting, and answers every later one at once as a network error.
    void GoOffline();
    [[nodiscard]] bool IsOffline() const noexcept { return m_offline; }

    // For every later request of every client.
    static void SetLimits(const HttpLimits& limits);
    [[nodiscard]] static const HttpLimits& Limits();
    // An extra trusted certificate authority (PEM); empty for the system's roots only.
    static void SetExtraCaFile(std::filesystem::path file);
    [[nodiscard]] static const std::filesystem::path& ExtraCaFile();

private:
    struct Transfer;
    void Finish(Transfer& transfer, int code);

    void* m_multi = nullptr; // CURLM
    bool m_offline = false;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::vector<std::unique_ptr<Transfer>> m_finished; // reused every frame
};

class Http
{
public:
    // Sends on the current world's client.
    static Task<HttpResponse> Send(HttpRequest request);
};

} // namespace Engine
