#pragma once
// Events waiting for the install attribution: each with its event data and user data as
// text, in a first-in first-out queue stored under "Analytics_Events_To_Track" and flushed to
// disk at every change, so that a process killed at any moment keeps what it had queued.

#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsValue.h"

#include <deque>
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
    // crash between sending and saving is recognised by the receiver.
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

    void Enqueue(std::string_view name, const AnalyticsDictionary& eventData,
                 const AnalyticsDictionary& userData, ETrackingEndpoint endpoint);
    // The oldest record, valid until the next change of the queue.
    [[nodiscard]] const TrackEventCacheData& Peek() const { return m_data.front(); }
    // Removes the oldest; its storage is kept for a later enqueue.
    void Dequeue();
    [[nodiscard]] size_t Count() const noexcept { return m_data.size(); }
    [[nodiscard]] bool Empty() const noexcept { return m_data.empty(); }
    void SetCapacity(size_t capacity) noexcept { m_capacity = capacity; }

    // Writes the queue and flushes the stored preferences to disk. False when it could not.
    bool Save() const;
    // Reads the stored queue; missing text gives an empty queue, damaged text too, with an
    // error.
    void Load();

    [[nodiscard]] std::string ToJsonText() const;

private:
    void DropOldestPastCapacity();

    std::deque<TrackEventCacheData> m_data;
    std::vector<TrackEventCacheData> m_pool; // spent records, reused; never stored
    size_t m_capacity;
};

} // namespace TarnModules::Analytics
