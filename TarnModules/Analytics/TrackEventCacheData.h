#pragma once
// Events waiting for the install attribution: each with its event data and user data as
// text, in a first-in first-out queue. The queue is kept in an append-only log, one line for
// each event queued and one for each event sent, handed to the system as it happens: a
// process killed at any moment keeps every event it queued, and a queue of thousands costs
// one line a change instead of a rewrite of the whole queue. The log is compacted when it
// opens and whenever the queue empties. A queue stored the older way, whole under
// "Analytics_Events_To_Track" in the preferences, is taken over into the log once.

#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsValue.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace TarnModules::Analytics
{

inline constexpr std::string_view EVENTS_TO_TRACK_KEY = "Analytics_Events_To_Track";

struct TrackEventCacheData
{
    std::string eventName;
    std::vector<std::string> m_eventDataKeys;
    std::vector<std::string> m_eventDataValues;
    std::vector<std::string> m_userDataKeys;
    std::vector<std::string> m_userDataValues;
    ETrackingEndpoint endPoint = ETrackingEndpoint::AMPLITUDE;
    // Made when the event is queued and sent with it, so that an event sent again after a
    // crash between sending and logging is recognised by the receiver.
    std::string insertId;

    void Fill(std::string_view name, const AnalyticsDictionary& eventData,
              const AnalyticsDictionary& userData, ETrackingEndpoint endpoint);
    // Values come back as their stored texts; the null marker comes back as null.
    void ReadEventData(AnalyticsDictionary& out) const;
    void ReadUserData(AnalyticsDictionary& out) const;
};

class TrackEventCacheDataQueue
{
public:
    // At most this many wait; past it the oldest is dropped with a warning. 0: no bound.
    explicit TrackEventCacheDataQueue(size_t capacity = 0) : m_capacity(capacity) {}
    ~TrackEventCacheDataQueue();
    TrackEventCacheDataQueue(const TrackEventCacheDataQueue&) = delete;
    TrackEventCacheDataQueue& operator=(const TrackEventCacheDataQueue&) = delete;

    // Reads the queue from `logFile` (and from the older stored form, once) and keeps
    // logging to it. Damaged lines are skipped with a warning; damaged older text starts an
    // empty queue with an error.
    void Open(const std::filesystem::path& logFile);
    [[nodiscard]] bool IsOpen() const noexcept { return m_log != nullptr; }

    void Enqueue(std::string_view name, const AnalyticsDictionary& eventData,
                 const AnalyticsDictionary& userData, ETrackingEndpoint endpoint);
    // The oldest record, valid until the next change of the queue.
    [[nodiscard]] const TrackEventCacheData& Peek() const { return m_data.front(); }
    // Removes the oldest; its storage is kept for a later enqueue.
    void Dequeue();
    [[nodiscard]] size_t Count() const noexcept { return m_data.size(); }
    [[nodiscard]] bool Empty() const noexcept { return m_data.empty(); }
    void SetCapacity(size_t capacity) noexcept { m_capacity = capacity; }

    // False once a change could not be logged (it stays in memory; the failure is logged once).
    [[nodiscard]] bool Save() const noexcept { return !m_logFailed; }

    // The queue in the older stored form: {"m_data": [{"eventName", ...}]}.
    [[nodiscard]] std::string ToJsonText() const;

private:
    void ImportStoredQueue();
    void Replay();
    void Compact();
    void AppendLine();
    void DropOldestPastCapacity();
    void RemoveFront(bool logged);

    std::deque<TrackEventCacheData> m_data;
    std::vector<TrackEventCacheData> m_pool; // spent records, reused; never stored
    size_t m_capacity;
    std::filesystem::path m_logPath;
    std::FILE* m_log = nullptr;
    std::string m_line;     // reused for every logged line
    size_t m_deadLines = 0; // lines of events already sent, since the last compaction
    bool m_logFailed = false;
};

} // namespace TarnModules::Analytics
