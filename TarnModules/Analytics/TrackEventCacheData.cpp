/*
 * Holds events waiting to be sent in a memory queue and mirrors each change as one JSON line in an
 * append-only log. Enqueue writes a "queued" line and removal a "sent" line, and on opening the
 * log is replayed to rebuild the queue. Events leave strictly from the front, so a sent line only
 * has to carry the insert id of the oldest event. Lines of removed events pile up until the log is
 * truncated or rewritten with the waiting events. If the log cannot be written, the queue goes on
 * in memory.
 */
#include "TarnModules/Analytics/TrackEventCacheData.h"

#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/Analytics/AnalyticsLog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <fstream>
#include <random>

namespace TarnModules::Analytics
{
namespace
{

// Past this many lines of sent events the log is rewritten with the waiting ones only.
constexpr size_t COMPACT_AFTER_DEAD_LINES = 4096;

// Writes the dictionary as two parallel lists, where key i belongs to value i. Resizing and
// assigning in place reuses the buffers of a pooled record. The value types are lost: the integer
// 5 is kept as the text "5".
void Split(const AnalyticsDictionary& dictionary, std::vector<std::string>& keys,
           std::vector<std::string>& values)
{
    keys.resize(dictionary.Size());
    values.resize(dictionary.Size());
    for (size_t i = 0; i < dictionary.Size(); ++i)
    {
        keys[i].assign(dictionary[i].first);
        values[i].clear();
        AppendText(dictionary[i].second, values[i]);
    }
}

void Join(const std::vector<std::string>& keys, const std::vector<std::string>& values,
          AnalyticsDictionary& out)
{
    out.Clear();
    // Stored lists may differ in length; with three keys and two values only the first two pairs
    // are restored.
    const size_t count = std::min(keys.size(), values.size());
    for (size_t i = 0; i < count; ++i)
    {
        // Null was written as the marker text, so a real text equal to the marker also comes back
        // as null.
        if (values[i] == STRING_NULL_VALUE)
            out.Set(keys[i], std::monostate{});
        else
            out.AddText(keys[i], values[i]);
    }
}

void AppendList(std::string& out, const std::vector<std::string>& list)
{
    out.push_back('[');
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (i)
            out.push_back(',');
        AppendJsonString(out, list[i]);
    }
    out.push_back(']');
}

// One record as the older stored form writes it (plus its insert id).
void AppendRecord(std::string& out, const TrackEventCacheData& record)
{
    out.append("{\"eventName\":");
    AppendJsonString(out, record.eventName);
    out.append(",\"m_eventDataKeys\":");
    AppendList(out, record.m_eventDataKeys);
    out.append(",\"m_eventDataValues\":");
    AppendList(out, record.m_eventDataValues);
    out.append(",\"m_userDataKeys\":");
    AppendList(out, record.m_userDataKeys);
    out.append(",\"m_userDataValues\":");
    AppendList(out, record.m_userDataValues);
    // The endpoint is stored as its number, so changing the enum's values would redirect events
    // already in the log.
    fmt::format_to(std::back_inserter(out),
                   ",\"endPoint\":{},\"insertId\":", static_cast<int32_t>(record.endPoint));
    AppendJsonString(out, record.insertId);
    out.push_back('}');
}

// A missing member throws, and the callers treat the record as damaged. Only insertId may be
// absent, since the older stored form has none.
TrackEventCacheData ReadRecord(const nlohmann::json& item)
{
    TrackEventCacheData record;
    record.eventName = item.at("eventName").get<std::string>();
    item.at("m_eventDataKeys").get_to(record.m_eventDataKeys);
    item.at("m_eventDataValues").get_to(record.m_eventDataValues);
    item.at("m_userDataKeys").get_to(record.m_userDataKeys);
    item.at("m_userDataValues").get_to(record.m_userDataValues);
    record.endPoint = static_cast<ETrackingEndpoint>(item.at("endPoint").get<int32_t>());
    record.insertId = item.value("insertId", std::string());
    return record;
}

std::string NewInsertId()
{
    static std::mt19937_64 generator{std::random_device{}()};
    std::string id;
    // Two 64-bit numbers, each padded with zeros to 16 hex digits, give a fixed length of 32.
    fmt::format_to(std::back_inserter(id), "{:016x}{:016x}", generator(), generator());
    return id;
}

} // namespace

void TrackEventCacheData::Fill(std::string_view name, const AnalyticsDictionary& eventData,
                               const AnalyticsDictionary& userData, ETrackingEndpoint endpoint)
{
    eventName.assign(name);
    Split(eventData, m_eventDataKeys, m_eventDataValues);
    Split(userData, m_userDataKeys, m_userDataValues);
    endPoint = endpoint;
    static std::mt19937_64 generator{std::random_device{}()};
    // A pooled record still carries the id of its previous event, and sent lines are matched by
    // id, so each fill needs a new one.
    insertId.clear();
    fmt::format_to(std::back_inserter(insertId), "{:016x}{:016x}", generator(), generator());
}

// Values come back as texts or nulls, whatever type they had when the event was queued.
void TrackEventCacheData::ReadEventData(AnalyticsDictionary& out) const
{
    Join(m_eventDataKeys, m_eventDataValues, out);
}

void TrackEventCacheData::ReadUserData(AnalyticsDictionary& out) const
{
    Join(m_userDataKeys, m_userDataValues, out);
}

TrackEventCacheDataQueue::~TrackEventCacheDataQueue()
{
    if (m_log)
        std::fclose(m_log);
}

// The order matters. Events from the log go in ahead of the imported ones, and trimming runs while
// no log is open, so drops write no sent lines. Compact then writes the resulting queue to a new
// log and opens it for appending.
void TrackEventCacheDataQueue::Open(const std::filesystem::path& logFile)
{
    if (m_log)
        std::fclose(m_log);
    m_log = nullptr;
    m_data.clear();
    m_logPath = logFile;
    Replay();
    ImportStoredQueue();
    DropOldestPastCapacity();
    Compact();
}

// Rebuilds the queue by repeating the log: queued A, queued B, sent A leaves only B waiting. A
// sent line whose id is not at the front is ignored, and a damaged line is skipped without losing
// the lines after it.
void TrackEventCacheDataQueue::Replay()
{
    std::ifstream in(m_logPath);
    std::string line;
    size_t damaged = 0;
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        try
        {
            const nlohmann::json entry = nlohmann::json::parse(line);
            if (const auto queued = entry.find("queued"); queued != entry.end())
                m_data.push_back(ReadRecord(*queued));
            else if (const auto sent = entry.find("sent"); sent != entry.end())
            {
                // Events leave in order: a sent line names the oldest waiting event.
                if (!m_data.empty() && m_data.front().insertId == sent->get<std::string>())
                    m_data.pop_front();
            }
        }
        catch (const std::exception&)
        {
            ++damaged; // a line cut short by a kill, or damaged on disk
        }
    }
    if (damaged > 0)
        AnalyticsLog::Warning(fmt::format("{} damaged lines of the pending events are skipped", damaged));
}

void TrackEventCacheDataQueue::ImportStoredQueue()
{
    const std::string text = Engine::PlayerPrefs::GetString(EVENTS_TO_TRACK_KEY);
    if (text.empty())
        return;
    try
    {
        const nlohmann::json json = nlohmann::json::parse(text);
        for (const nlohmann::json& item : json.at("m_data"))
        {
            TrackEventCacheData record = ReadRecord(item);
            // Without an id, the sent line of this event could not be matched on a later replay.
            if (record.insertId.empty())
                record.insertId = NewInsertId();
            m_data.push_back(std::move(record));
        }
    }
    catch (const std::exception&)
    {
        // Records read before the damaged one are already in the queue and stay there.
        AnalyticsLog::Error("Saved data is corrupted, creating new Queue");
    }
    Engine::PlayerPrefs::DeleteKey(EVENTS_TO_TRACK_KEY);
}

// Replaces the log with one queued line for each waiting event and reopens it for appending. The
// old handle is closed first, so no later line goes through a handle opened before the rewrite. If
// writing fails, m_log stays null and later changes live only in memory.
void TrackEventCacheDataQueue::Compact()
{
    if (m_log)
        std::fclose(m_log);
    m_log = nullptr;
    m_deadLines = 0;
    std::string text;
    for (const TrackEventCacheData& record : m_data)
    {
        text.append("{\"queued\":");
        AppendRecord(text, record);
        text.append("}\n");
    }
    if (!Engine::Files::WriteTextAtomic(m_logPath, text))
    {
        m_logFailed = true;
        return;
    }
    m_log = std::fopen(m_logPath.c_str(), "ab");
    m_logFailed = m_log == nullptr;
    // The older stored form goes once its events are in the log.
    if (Engine::PlayerPrefs::HasKey(EVENTS_TO_TRACK_KEY))
        Engine::PlayerPrefs::DeleteKey(EVENTS_TO_TRACK_KEY);
    (void)Engine::PlayerPrefs::Save();
}

void TrackEventCacheDataQueue::AppendLine()
{
    if (!m_log)
        return;
    // Callers pass the JSON without its line end, which is added here because Replay reads one
    // entry per line.
    m_line.push_back('\n');
    // Flushing after each line hands it to the system at once, so it does not sit in the stream's
    // buffer if the process is killed.
    const bool written =
        std::fwrite(m_line.data(), 1, m_line.size(), m_log) == m_line.size() && std::fflush(m_log) == 0;
    // The flag limits the error to one log entry until Compact sets it anew.
    if (!written && !m_logFailed)
        AnalyticsLog::Error("The pending events cannot be written to " + m_logPath.string() +
                            "; they are kept in memory");
    m_logFailed = m_logFailed || !written;
}

void TrackEventCacheDataQueue::Enqueue(std::string_view name, const AnalyticsDictionary& eventData,
                                       const AnalyticsDictionary& userData, ETrackingEndpoint endpoint)
{
    if (m_pool.empty())
        m_data.emplace_back();
    else
    {
        // Records of removed events are taken back from the pool, so their strings and lists keep
        // their capacity for the next fill.
        m_data.push_back(std::move(m_pool.back()));
        m_pool.pop_back();
    }
    TrackEventCacheData& record = m_data.back();
    record.Fill(name, eventData, userData, endpoint);
    m_line.assign("{\"queued\":");
    AppendRecord(m_line, record);
    m_line.push_back('}');
    AppendLine();
    // Trimming comes after the queued line is written, so a sent line can never precede the event
    // it names, even with a very small capacity.
    DropOldestPastCapacity();
}

// The queue must not be empty. The sent line is written while the record is still at the front,
// because moving it into the pool takes its id along.
void TrackEventCacheDataQueue::RemoveFront(bool logged)
{
    if (logged)
    {
        m_line.assign("{\"sent\":");
        AppendJsonString(m_line, m_data.front().insertId);
        m_line.push_back('}');
        AppendLine();
        // Both the event's queued line and the sent line just added are now dead.
        m_deadLines += 2;
    }
    m_pool.push_back(std::move(m_data.front()));
    m_data.pop_front();
}

void TrackEventCacheDataQueue::Dequeue()
{
    RemoveFront(true);
    if (!m_log)
        return;
    if (m_data.empty())
    {
        // Nothing waits: the log starts again empty.
        std::fflush(m_log);
        // The log is open in append mode, so the next line lands at the new end of the file, which
        // is its start.
        if (::ftruncate(fileno(m_log), 0) == 0)
            std::rewind(m_log);
        m_deadLines = 0;
    }
    else if (m_deadLines > COMPACT_AFTER_DEAD_LINES && m_deadLines > m_data.size())
        Compact();
}

void TrackEventCacheDataQueue::DropOldestPastCapacity()
{
    // A capacity of 0 means no limit. With a capacity of 1000 and 1003 events, the three oldest
    // are dropped.
    if (m_capacity == 0 || m_data.size() <= m_capacity)
        return;
    const size_t dropped = m_data.size() - m_capacity;
    AnalyticsLog::Warning(fmt::format("More than {} pending events: dropping the oldest {} (first \"{}\")",
                                      m_capacity, dropped, m_data.front().eventName));
    // Drops are logged as sent lines, so a replay does not bring the events back; with no log open
    // there is nothing to write.
    for (size_t i = 0; i < dropped; ++i)
        RemoveFront(m_log != nullptr);
}

// Gives the whole queue in the shape ImportStoredQueue reads, one object with an "m_data" array.
std::string TrackEventCacheDataQueue::ToJsonText() const
{
    std::string text = "{\"m_data\":[";
    for (size_t i = 0; i < m_data.size(); ++i)
    {
        if (i)
            text.push_back(',');
        AppendRecord(text, m_data[i]);
    }
    text.append("]}");
    return text;
}

} // namespace TarnModules::Analytics
