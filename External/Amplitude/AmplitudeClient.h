#pragma once
// Stand-in for the Amplitude client library: it takes events with their properties and the
// current user properties, and delivers them the way Amplitude's HTTP API takes them:
// batches of JSON events with the project's api key, each with an insert_id the receiver
// de-duplicates by, at most 2,000 events and under 1 MB a request, retried on 429 and 5xx
// with back-off, and events that a 400 names dropped. With no endpoint the batches go to the
// journal "amplitude.jsonl" instead. Unsent events are kept in "amplitude-outbox.jsonl" so a
// killed process sends them at the next start. Main thread; Poll once a frame.

#include "External/VendorJournal/VendorJournal.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace External::Amplitude
{

using PropertyValue = std::variant<std::nullptr_t, std::string_view, int64_t, double, bool>;
struct Property
{
    std::string_view key;
    PropertyValue value;
};

// What sending a request takes: the client asks, the transport answers later through
// `done` (status 0 when no answer came). Installed by whoever owns HTTP in the program.
struct HttpAnswer
{
    long status = 0;
    std::string body;
};
using HttpPost = std::function<void(const std::string& url, const std::string& body,
                                    std::function<void(HttpAnswer)> done)>;

struct ClientLimits
{
    size_t maxEventsPerRequest = 2000;
    size_t maxBytesPerRequest = 1000 * 1000 - 1; // under 1 MB
    size_t flushEventCount = 30;                 // send once this many wait ...
    double flushSeconds = 10.0;                  // ... or the oldest waited this long
    double firstRetrySeconds = 1.0;              // back-off doubles up to maxRetrySeconds
    double maxRetrySeconds = 300.0;
};

class AmplitudeClient
{
public:
    AmplitudeClient();
    ~AmplitudeClient();
    AmplitudeClient(const AmplitudeClient&) = delete;
    AmplitudeClient& operator=(const AmplitudeClient&) = delete;

    // The program's one client.
    [[nodiscard]] static AmplitudeClient& Instance();

    void SetLogging(bool enabled) noexcept { m_logging = enabled; }
    // Where batches go ("" keeps them in the journal) and the folder of the journals.
    void Configure(std::string endpoint, std::filesystem::path folder, HttpPost post,
                   ClientLimits limits = {});
    void Initialize(std::string_view apiKey);
    [[nodiscard]] bool IsInitialized() const noexcept { return m_initialized; }
    void SetUserId(std::string_view userId);
    void SetDeviceId(std::string_view deviceId);
    void SetTrackingOptions(const std::map<std::string, bool>& options);

    void ClearUserProperties();
    void SetUserProperties(std::span<const Property> properties);
    void LogEvent(std::string_view eventType, std::span<const Property> properties,
                  std::string_view insertId = {});
    void LogRevenue(std::string_view productId, int32_t quantity, double price);
    // Sends what waits now instead of at the next flush point.
    void UploadEvents();
    // Moves deliveries on: starts a due request. Call once a frame.
    void Poll();

    [[nodiscard]] size_t PendingCount() const noexcept { return m_pending.size(); }
    [[nodiscard]] bool RequestInFlight() const noexcept { return m_inFlight; }
    [[nodiscard]] const std::map<std::string, bool>& TrackingOptions() const noexcept
    {
        return m_trackingOptions;
    }
    // Forgets everything (tests); the journals stay on disk.
    void Reset();

private:
    using Clock = std::chrono::steady_clock;

    void Enqueue(std::string_view eventType, std::span<const Property> properties, std::string_view insertId,
                 std::span<const Property> extra);
    void StartRequest();
    void OnAnswer(size_t sent, HttpAnswer answer);
    void DropNamedEvents(size_t sent, const std::string& body);
    void RemoveSent(size_t count);
    void RewriteOutbox();
    void LoadOutbox();
    void ScheduleRetry();
    void Log(std::string_view message) const;

    bool m_logging = false;
    bool m_initialized = false;
    std::string m_apiKey;
    std::string m_endpoint;
    std::filesystem::path m_folder;
    HttpPost m_post;
    ClientLimits m_limits;
    std::string m_userId;
    std::string m_deviceId;
    std::map<std::string, bool> m_trackingOptions;
    std::string m_userProperties; // the current user properties as a JSON object's members

    std::vector<std::string> m_pending; // encoded events, oldest first
    std::vector<std::string> m_spare;   // encoded events' buffers for reuse
    size_t m_batchLimit = 0;            // events in the next request; lowered after a 413
    Clock::time_point m_oldestPending{};
    Clock::time_point m_retryAt{};
    double m_retryDelay = 0.0;
    bool m_flushRequested = false;
    bool m_inFlight = false;
    std::string m_body;      // reused request body
    uint64_t m_token;        // how answers find this client (see LiveClients)
    size_t m_sentCount = 0;  // events in the request in flight
    VendorJournal m_journal; // delivered events when there is no endpoint
    VendorJournal m_outbox;  // events not yet acknowledged
    uint64_t m_eventCounter = 0;
};

} // namespace External::Amplitude
