/*
 * Encodes each event to JSON once, when it is logged, and delivers the encoded strings in batches.
 * Enqueue appends an event to the journal when no endpoint is set, otherwise to the outbox file
 * and the m_pending queue. Poll decides when a batch is due, StartRequest sends the front of the
 * queue, and OnAnswer removes or keeps those events by HTTP status. One request is in flight at a
 * time. Configure must come before Initialize, which opens the files in the configured folder.
 */
#include "External/Amplitude/AmplitudeClient.h"

#include "Engine/Core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <unordered_map>

namespace External::Amplitude
{
namespace
{

void AppendValue(std::string& out, const PropertyValue& value)
{
    struct Appender
    {
        std::string& out;
        void operator()(std::nullptr_t) const { out.append("null"); }
        void operator()(std::string_view text) const { AppendJsonString(out, text); }
        void operator()(int64_t number) const { fmt::format_to(std::back_inserter(out), "{}", number); }
        void operator()(double number) const
        {
            // JSON has no notation for NaN or infinity, so such numbers become null and the event
            // stays parseable.
            if (std::isfinite(number))
                fmt::format_to(std::back_inserter(out), "{}", number);
            else
                out.append("null");
        }
        void operator()(bool flag) const { out.append(flag ? "true" : "false"); }
    };
    std::visit(Appender{out}, value);
}

// Appends members without the surrounding braces, such as "level":3,"won":true. The caller holds
// the flag that leaves out the comma before the first member.
void AppendMembers(std::string& out, std::span<const Property> properties, bool& first)
{
    for (const Property& property : properties)
    {
        if (!first)
            out.push_back(',');
        first = false;
        AppendJsonString(out, property.key);
        out.push_back(':');
        AppendValue(out, property.value);
    }
}

int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Clients by token: an answer finds its client only while that client lives. A token and a
// pointer are what the answer's callback holds, small enough to be kept without allocating.
static std::unordered_map<uint64_t, AmplitudeClient*>& LiveClients()
{
    // First built inside the client's constructor, so it is complete before a static client is and
    // destroyed after it; the destructor can still erase its entry at exit.
    static std::unordered_map<uint64_t, AmplitudeClient*> clients;
    return clients;
}

static uint64_t NextToken()
{
    static uint64_t token = 0;
    return ++token;
}

AmplitudeClient::AmplitudeClient() : m_token(NextToken())
{
    LiveClients()[m_token] = this;
}

AmplitudeClient::~AmplitudeClient()
{
    LiveClients().erase(m_token);
}

AmplitudeClient& AmplitudeClient::Instance()
{
    static AmplitudeClient client;
    return client;
}

// Call before Initialize, which reads the folder and the endpoint set here. The batch limit starts
// at its full value and shrinks only after a 413.
void AmplitudeClient::Configure(std::string endpoint, std::filesystem::path folder, HttpPost post,
                                ClientLimits limits)
{
    m_endpoint = std::move(endpoint);
    m_folder = std::move(folder);
    m_post = std::move(post);
    m_limits = limits;
    m_batchLimit = m_limits.maxEventsPerRequest;
}

void AmplitudeClient::Initialize(std::string_view apiKey)
{
    m_apiKey = std::string(apiKey);
    m_journal.Open(m_folder, "amplitude");
    if (!m_endpoint.empty())
    {
        LoadOutbox();
        m_outbox.Open(m_folder, "amplitude-outbox");
    }
    m_initialized = true;
    Log(fmt::format("initialized; {} events from an earlier run wait", m_pending.size()));
}

void AmplitudeClient::SetUserId(std::string_view userId)
{
    m_userId = std::string(userId);
}

void AmplitudeClient::SetDeviceId(std::string_view deviceId)
{
    m_deviceId = std::string(deviceId);
}

void AmplitudeClient::SetTrackingOptions(const std::map<std::string, bool>& options)
{
    m_trackingOptions = options;
}

void AmplitudeClient::ClearUserProperties()
{
    m_userProperties.clear();
}

// Replaces the earlier properties instead of merging. They are copied into each later event;
// events already queued keep the ones they were logged with.
void AmplitudeClient::SetUserProperties(std::span<const Property> properties)
{
    m_userProperties.clear();
    bool first = true;
    AppendMembers(m_userProperties, properties, first);
}

void AmplitudeClient::LogEvent(std::string_view eventType, std::span<const Property> properties,
                               std::string_view insertId)
{
    Enqueue(eventType, properties, insertId, {});
}

// The revenue fields go beside event_properties, not inside it. For 3 items at 2.5 the revenue is
// 7.5.
void AmplitudeClient::LogRevenue(std::string_view productId, int32_t quantity, double price)
{
    const Property revenue[] = {{"productId", productId},
                                {"quantity", int64_t(quantity)},
                                {"price", price},
                                {"revenue", price * quantity}};
    Enqueue("revenue_amount", {}, {}, revenue);
}

// Builds the event in a buffer recycled from m_spare when one waits. The members in extra go to
// the top level of the event object.
void AmplitudeClient::Enqueue(std::string_view eventType, std::span<const Property> properties,
                              std::string_view insertId, std::span<const Property> extra)
{
    if (!m_initialized)
    {
        Log("an event before initialization is dropped");
        return;
    }
    std::string event;
    if (!m_spare.empty())
    {
        event = std::move(m_spare.back());
        m_spare.pop_back();
    }
    event.clear();
    const int64_t now = NowMilliseconds();
    event.append("{\"event_type\":");
    AppendJsonString(event, eventType);
    if (!m_userId.empty())
    {
        event.append(",\"user_id\":");
        AppendJsonString(event, m_userId);
    }
    event.append(",\"device_id\":");
    AppendJsonString(event, m_deviceId);
    fmt::format_to(std::back_inserter(event), ",\"time\":{},\"insert_id\":", now);
    // Without a caller's id, one is made from device, time and counter, such as
    // "d1-1700000000000-3". The counter tells apart events of the same millisecond.
    if (!insertId.empty())
        AppendJsonString(event, insertId);
    else
        fmt::format_to(std::back_inserter(event), "\"{}-{}-{}\"", m_deviceId, now, ++m_eventCounter);
    event.append(",\"event_properties\":{");
    bool first = true;
    AppendMembers(event, properties, first);
    event.append("},\"user_properties\":{");
    event.append(m_userProperties);
    event.push_back('}');
    if (!extra.empty())
    {
        event.push_back(',');
        first = true;
        AppendMembers(event, extra, first);
    }
    event.push_back('}');

    if (m_endpoint.empty())
    {
        // No receiver: the journal is where the events go.
        m_journal.Append(event);
        m_spare.push_back(std::move(event));
        return;
    }
    // Written to the outbox as well as queued, so LoadOutbox can find the event after a run that
    // ended before delivery.
    m_outbox.Append(event);
    if (m_pending.empty())
        m_oldestPending = Clock::now();
    m_pending.push_back(std::move(event));
    // A full batch goes at once, as the vendor's library does.
    if (m_pending.size() >= m_limits.flushEventCount)
        Poll();
}

// The flag outlives this call: if a request is in flight or a back-off runs, Poll returns early
// and a later Poll sends.
void AmplitudeClient::UploadEvents()
{
    m_flushRequested = true;
    Poll();
}

void AmplitudeClient::Poll()
{
    if (m_inFlight || m_pending.empty() || !m_post)
        return;
    const Clock::time_point now = Clock::now();
    if (now < m_retryAt)
        return;
    // After a failure m_retryDelay is above zero, so the batch is due once m_retryAt has passed,
    // even with one young event waiting.
    const bool due = m_flushRequested || m_pending.size() >= m_limits.flushEventCount ||
                     std::chrono::duration<double>(now - m_oldestPending).count() >= m_limits.flushSeconds ||
                     m_retryDelay > 0.0;
    if (due)
        StartRequest();
}

void AmplitudeClient::StartRequest()
{
    m_flushRequested = false;
    m_body.clear();
    m_body.append("{\"api_key\":");
    AppendJsonString(m_body, m_apiKey);
    m_body.append(",\"events\":[");
    const size_t closing = 2; // "]}"
    size_t count = 0;
    while (count < m_pending.size() && count < m_batchLimit)
    {
        const std::string& event = m_pending[count];
        // The body's size with this event, its comma and the closing brackets. Under a limit of
        // 100, a body of 60 and an event of 38 make 101, so the event waits for the next request.
        const size_t grown = m_body.size() + (count ? 1 : 0) + event.size() + closing;
        if (grown > m_limits.maxBytesPerRequest && count > 0)
            break;
        if (count)
            m_body.push_back(',');
        m_body.append(event);
        ++count;
    }
    m_body.append("]}");
    // Only a first event too large by itself gets here, as later ones are checked before they are
    // added. Kept, it would block the front of the queue.
    if (m_body.size() > m_limits.maxBytesPerRequest)
    {
        Engine::Log::Warning("[Amplitude] an event larger than a request may be is dropped");
        RemoveSent(1);
        RewriteOutbox();
        return;
    }
    // Set before m_post, so that a transport answering at once finds the state OnAnswer needs.
    m_inFlight = true;
    m_sentCount = count;
    // The callback holds the token, not a pointer to the client: once the client is destroyed or
    // Reset, the lookup fails and the answer is dropped.
    m_post(m_endpoint, m_body,
           [token = m_token](HttpAnswer answer)
           {
               if (const auto client = LiveClients().find(token); client != LiveClients().end())
                   client->second->OnAnswer(client->second->m_sentCount, std::move(answer));
           });
}

// Settles the request in flight. Its events are the first entries of m_pending, as Enqueue only
// appends behind them.
void AmplitudeClient::OnAnswer(size_t sent, HttpAnswer answer)
{
    m_inFlight = false;
    const long status = answer.status;
    if (status >= 200 && status < 300)
    {
        Log(fmt::format("delivered {} events", sent));
        RemoveSent(sent);
        RewriteOutbox();
        m_retryDelay = 0.0;
        m_batchLimit = m_limits.maxEventsPerRequest;
        return;
    }
    if (status == 413)
    {
        // The batch stays queued and its limit is halved: 2000 events become 1000, then 500. A
        // single event can't be split further and is dropped.
        if (sent <= 1)
        {
            Engine::Log::Warning("[Amplitude] the receiver refuses an event as too large; it is dropped");
            RemoveSent(1);
            RewriteOutbox();
        }
        else
            m_batchLimit = std::max<size_t>(1, sent / 2);
        return;
    }
    if (status == 400)
    {
        DropNamedEvents(sent, answer.body);
        return;
    }
    if (status == 429 || status >= 500 || status == 0)
    {
        ScheduleRetry();
        if (m_logging || m_retryDelay >= m_limits.maxRetrySeconds)
            Engine::Log::Warning(fmt::format("[Amplitude] delivery failed (status {}); next try in {:.0f} s",
                                             status, m_retryDelay));
        return;
    }
    // Any other refusal will not change by asking again.
    Engine::Log::Warning(fmt::format(
        "[Amplitude] the receiver refused {} events (status {}); they are dropped", sent, status));
    RemoveSent(sent);
    RewriteOutbox();
}

// Reads the answer to a 400, whose groups map field names to event indexes, such as
// {"events_with_invalid_fields":{"time":[0,3]}}. Indexes count from the start of the batch, which
// is the front of m_pending.
void AmplitudeClient::DropNamedEvents(size_t sent, const std::string& body)
{
    std::set<size_t> named;
    try
    {
        // A body that isn't JSON throws; nothing is named then, and the whole batch is dropped
        // below.
        const nlohmann::json json = nlohmann::json::parse(body);
        for (const char* group :
             {"events_with_invalid_fields", "events_with_missing_fields", "silenced_events"})
            if (const auto found = json.find(group); found != json.end() && found->is_object())
                for (const auto& [field, indexes] : found->items())
                    for (const nlohmann::json& index : indexes)
                        if (index.is_number_unsigned() && index.get<size_t>() < sent)
                            named.insert(index.get<size_t>());
    }
    catch (const std::exception&)
    {
    }
    if (named.empty())
    {
        // A request refused as a whole (a bad api key, say) would be refused again.
        Engine::Log::Warning(
            fmt::format("[Amplitude] the receiver refused a request of {} events; they are dropped", sent));
        RemoveSent(sent);
    }
    else
    {
        Engine::Log::Warning(fmt::format(
            "[Amplitude] the receiver refused {} of {} events; the rest are sent again", named.size(), sent));
        // From the highest index down, as each erase shifts the events behind it: with 1 and 3
        // named, erasing 1 first would move event 3 to index 2.
        for (auto index = named.rbegin(); index != named.rend(); ++index)
        {
            m_spare.push_back(std::move(m_pending[*index]));
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(*index));
        }
        m_flushRequested = true;
    }
    RewriteOutbox();
}

// Hands the buffers to m_spare for Enqueue to reuse. The events left begin a new flush wait from
// now.
void AmplitudeClient::RemoveSent(size_t count)
{
    count = std::min(count, m_pending.size());
    for (size_t i = 0; i < count; ++i)
        m_spare.push_back(std::move(m_pending[i]));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
    if (!m_pending.empty())
        m_oldestPending = Clock::now();
}

// Doubles the delay up to the cap: with the default limits 1, 2, 4 and so on to 256, then 300
// seconds.
void AmplitudeClient::ScheduleRetry()
{
    m_retryDelay = m_retryDelay <= 0.0 ? m_limits.firstRetrySeconds
                                       : std::min(m_retryDelay * 2.0, m_limits.maxRetrySeconds);
    m_retryAt = Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_retryDelay));
}

void AmplitudeClient::RewriteOutbox()
{
    if (m_endpoint.empty() || m_folder.empty())
        return;
    if (m_pending.empty() && m_outbox.IsOpen())
    {
        m_outbox.Truncate(); // everything was delivered
        return;
    }
    // Written aside and renamed over: the outbox holds the old list or the new one.
    const std::filesystem::path path = m_folder / "amplitude-outbox.jsonl";
    const std::filesystem::path temporary = m_folder / "amplitude-outbox.jsonl.tmp";
    // Closed first, since an open handle would go on writing to the replaced file after the
    // rename.
    m_outbox.Close();
    if (std::FILE* file = std::fopen(temporary.c_str(), "wb"))
    {
        for (const std::string& event : m_pending)
        {
            std::fwrite(event.data(), 1, event.size(), file);
            std::fputc('\n', file);
        }
        // The data must reach the disk before the rename, or a power cut could leave the outbox's
        // name on an incomplete file.
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
        std::error_code error;
        std::filesystem::rename(temporary, path, error);
        if (error)
            Engine::Log::Warning("[Amplitude] could not replace the outbox: " + error.message());
    }
    m_outbox.Open(m_folder, "amplitude-outbox");
}

// A missing file yields no lines and so an empty queue. The flush wait of loaded events starts
// now, as the steady clock can't tell their age.
void AmplitudeClient::LoadOutbox()
{
    m_pending.clear();
    std::ifstream in(m_folder / "amplitude-outbox.jsonl");
    std::string line;
    while (std::getline(in, line))
    {
        // A line cut short by a kill is not an event.
        if (line.size() < 2 || line.front() != '{' || line.back() != '}' || !nlohmann::json::accept(line))
            continue;
        m_pending.push_back(line);
    }
    if (!m_pending.empty())
        m_oldestPending = Clock::now();
}

void AmplitudeClient::Reset()
{
    // Answers to earlier requests are dropped.
    LiveClients().erase(m_token);
    m_token = NextToken();
    LiveClients()[m_token] = this;
    m_journal.Close();
    m_outbox.Close();
    m_pending.clear();
    m_spare.clear();
    m_initialized = false;
    // With the old token gone, no answer will clear this flag; left set, it would stop Poll for
    // good.
    m_inFlight = false;
    m_retryDelay = 0.0;
    m_retryAt = {};
    m_flushRequested = false;
    m_userProperties.clear();
    m_userId.clear();
    m_apiKey.clear();
    m_endpoint.clear();
    m_post = {};
}

void AmplitudeClient::Log(std::string_view message) const
{
    if (m_logging)
        Engine::Log::Info("[Amplitude] " + std::string(message));
}

} // namespace External::Amplitude
