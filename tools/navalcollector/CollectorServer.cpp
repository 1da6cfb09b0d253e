/*
 * Serves an HTTP endpoint that checks posted event batches and keeps the accepted events in
 * memory, plus a GET endpoint that lists them. Start binds the port and runs the listener on its
 * own thread; each POST goes through Receive, which either refuses the whole batch or stores its
 * new events. Handlers may run on several threads, so m_lock guards the stored events, the insert
 * ids and the failure counter, while the batch and duplicate counters are atomic.
 */
#include "tools/navalcollector/CollectorServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>

namespace NavalCollector
{
namespace
{

CollectorServer::Answer Error(int status, nlohmann::json body)
{
    body["code"] = status;
    return {status, body.dump()};
}

} // namespace

CollectorServer::CollectorServer(CollectorOptions options)
    : m_options(std::move(options)), m_failuresLeft(m_options.failCount)
{
}

CollectorServer::~CollectorServer()
{
    Stop();
}

std::string CollectorServer::BaseUrl() const
{
    return "http://" + m_options.host + ":" + std::to_string(m_port);
}

bool CollectorServer::Start()
{
    m_server = std::make_unique<httplib::Server>();
    // The transport limit is four times the batch limit, so a body between the two (1,000,001 to
    // 4,000,000 bytes by default) still reaches Receive and gets its JSON 413.
    m_server->set_payload_max_length(m_options.maxBodyBytes * 4);
    m_server->Post("/2/httpapi",
                   [this](const httplib::Request& request, httplib::Response& response)
                   {
                       if (m_options.delayMilliseconds > 0)
                           std::this_thread::sleep_for(
                               std::chrono::milliseconds(m_options.delayMilliseconds));
                       const Answer answer = Receive(request.body);
                       if (answer.status == 429 && m_options.retryAfterSeconds > 0)
                           response.set_header("Retry-After", std::to_string(m_options.retryAfterSeconds));
                       response.status = answer.status;
                       response.set_content(answer.body, "application/json");
                   });
    m_server->Get("/events",
                  [this](const httplib::Request&, httplib::Response& response)
                  {
                      nlohmann::json events = nlohmann::json::array();
                      for (const std::string& event : AcceptedEvents())
                          events.push_back(nlohmann::json::parse(event));
                      response.set_content(events.dump(), "application/json");
                  });
    if (m_options.port == 0)
        m_port = m_server->bind_to_any_port(m_options.host);
    else
        m_port = m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
    if (m_port <= 0)
        return false;
    // listen_after_bind blocks until the server is stopped, hence the thread; the wait below lets
    // a caller connect as soon as Start returns.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The thread is joined before the server is destroyed, because it runs inside that object. A
// second call finds neither and does nothing, so the destructor may follow an explicit Stop.
void CollectorServer::Stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

std::vector<std::string> CollectorServer::AcceptedEvents() const
{
    const std::lock_guard lock(m_lock);
    return m_accepted;
}

CollectorServer::Answer CollectorServer::Receive(const std::string& body)
{
    ++m_batches;
    {
        // This lock ends with its block: m_lock is taken again further down and is not recursive.
        // A count of 2 fails two batches and accepts from the third; -1 is never decremented, so
        // it fails for good.
        const std::lock_guard lock(m_lock);
        if (m_options.failStatus != 0 && m_failuresLeft != 0)
        {
            if (m_failuresLeft > 0)
                --m_failuresLeft;
            return Error(m_options.failStatus, {{"error", "failure asked for"}});
        }
    }
    if (body.size() > m_options.maxBodyBytes)
        return Error(413, {{"error", "Payload too large"}});
    nlohmann::json batch;
    try
    {
        batch = nlohmann::json::parse(body);
    }
    catch (const std::exception&)
    {
        return Error(400, {{"error", "Invalid JSON request body"}});
    }
    if (!batch.is_object() || !batch.contains("api_key") || !batch["api_key"].is_string() ||
        batch["api_key"].get<std::string>().empty())
        return Error(400, {{"error", "Request missing required field"}, {"missing_field", "api_key"}});
    if (!batch.contains("events") || !batch["events"].is_array())
        return Error(400, {{"error", "Request missing required field"}, {"missing_field", "events"}});
    const nlohmann::json& events = batch["events"];
    if (events.size() > m_options.maxEventsPerBatch)
        return Error(413, {{"error", "Too many events in one request"}});

    // Maps a missing field to the indexes of the events without it, such as {"event_type": [0,
    // 2]}. One bad event refuses the batch before anything is stored.
    nlohmann::json missing = nlohmann::json::object();
    for (size_t i = 0; i < events.size(); ++i)
    {
        const nlohmann::json& event = events[i];
        if (!event.is_object() || !event.contains("event_type") || !event["event_type"].is_string() ||
            event["event_type"].get<std::string>().empty())
            missing["event_type"].push_back(i);
        else if (!event.contains("user_id") && !event.contains("device_id"))
            missing["device_id"].push_back(i);
    }
    if (!missing.empty())
        return Error(400,
                     {{"error", "Request missing required field"}, {"events_with_missing_fields", missing}});

    size_t ingested = 0;
    std::ofstream out;
    if (m_options.outFile)
        out.open(*m_options.outFile, std::ios::app);
    const std::lock_guard lock(m_lock);
    for (const nlohmann::json& event : events)
    {
        const std::string insertId = event.value("insert_id", std::string());
        // insert().second is false for an id seen before, in this batch or an earlier one. Events
        // without an id are never treated as duplicates. Three events with one repeat give
        // events_ingested 2.
        if (!insertId.empty() && !m_insertIds.insert(insertId).second)
        {
            ++m_duplicates;
            continue;
        }
        const std::string text = event.dump();
        m_accepted.push_back(text);
        if (out)
            out << text << "\n";
        if (m_options.echo)
            std::cout << "event " << event["event_type"].get<std::string>() << " "
                      << event.value("event_properties", nlohmann::json::object()).dump() << std::endl;
        ++ingested;
    }
    return {200,
            nlohmann::json{{"code", 200}, {"events_ingested", ingested}, {"payload_size_bytes", body.size()}}
                .dump()};
}

} // namespace NavalCollector
