#include "TarnModules/Analytics/TrackEventCacheData.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/Analytics/AnalyticsLog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <random>

namespace TarnModules::Analytics
{
namespace
{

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
    const size_t count = std::min(keys.size(), values.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (values[i] == STRING_NULL_VALUE)
            out.Set(keys[i], std::monostate{});
        else
            out.Set(keys[i], values[i]);
    }
}

std::string NewInsertId()
{
    static std::mt19937_64 generator{std::random_device{}()};
    return fmt::format("{:016x}{:016x}", generator(), generator());
}

} // namespace

void TrackEventCacheData::Fill(std::string_view name, const AnalyticsDictionary& eventData,
                               const AnalyticsDictionary& userData, ETrackingEndpoint endpoint)
{
    eventName.assign(name);
    Split(eventData, m_eventDataKeys, m_eventDataValues);
    Split(userData, m_userDataKeys, m_userDataValues);
    endPoint = endpoint;
    insertId = NewInsertId();
}

void TrackEventCacheData::ReadEventData(AnalyticsDictionary& out) const
{
    Join(m_eventDataKeys, m_eventDataValues, out);
}

void TrackEventCacheData::ReadUserData(AnalyticsDictionary& out) const
{
    Join(m_userDataKeys, m_userDataValues, out);
}

void TrackEventCacheDataQueue::Enqueue(std::string_view name, const AnalyticsDictionary& eventData,
                                       const AnalyticsDictionary& userData, ETrackingEndpoint endpoint)
{
    if (m_pool.empty())
        m_data.emplace_back();
    else
    {
        m_data.push_back(std::move(m_pool.back()));
        m_pool.pop_back();
    }
    m_data.back().Fill(name, eventData, userData, endpoint);
    DropOldestPastCapacity();
}

void TrackEventCacheDataQueue::Dequeue()
{
    m_pool.push_back(std::move(m_data.front()));
    m_data.pop_front();
}

void TrackEventCacheDataQueue::DropOldestPastCapacity()
{
    if (m_capacity == 0 || m_data.size() <= m_capacity)
        return;
    const size_t dropped = m_data.size() - m_capacity;
    AnalyticsLog::Warning(fmt::format("More than {} pending events: dropping the oldest {} (first \"{}\")",
                                      m_capacity, dropped, m_data.front().eventName));
    for (size_t i = 0; i < dropped; ++i)
        Dequeue();
}

std::string TrackEventCacheDataQueue::ToJsonText() const
{
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const TrackEventCacheData& record : m_data)
        records.push_back(nlohmann::ordered_json{{"eventName", record.eventName},
                                                 {"m_eventDataKeys", record.m_eventDataKeys},
                                                 {"m_eventDataValues", record.m_eventDataValues},
                                                 {"m_userDataKeys", record.m_userDataKeys},
                                                 {"m_userDataValues", record.m_userDataValues},
                                                 {"endPoint", static_cast<int32_t>(record.endPoint)},
                                                 {"insertId", record.insertId}});
    return nlohmann::ordered_json{{"m_data", std::move(records)}}.dump();
}

bool TrackEventCacheDataQueue::Save() const
{
    Engine::PlayerPrefs::SetString(EVENTS_TO_TRACK_KEY, ToJsonText());
    return Engine::PlayerPrefs::Save();
}

void TrackEventCacheDataQueue::Load()
{
    m_data.clear();
    const std::string text = Engine::PlayerPrefs::GetString(EVENTS_TO_TRACK_KEY);
    if (text.empty())
        return;
    try
    {
        const nlohmann::json json = nlohmann::json::parse(text);
        for (const nlohmann::json& item : json.at("m_data"))
        {
            TrackEventCacheData record;
            record.eventName = item.at("eventName").get<std::string>();
            item.at("m_eventDataKeys").get_to(record.m_eventDataKeys);
            item.at("m_eventDataValues").get_to(record.m_eventDataValues);
            item.at("m_userDataKeys").get_to(record.m_userDataKeys);
            item.at("m_userDataValues").get_to(record.m_userDataValues);
            record.endPoint = static_cast<ETrackingEndpoint>(item.at("endPoint").get<int32_t>());
            record.insertId = item.value("insertId", std::string());
            if (record.insertId.empty())
                record.insertId = NewInsertId();
            m_data.push_back(std::move(record));
        }
    }
    catch (const std::exception&)
    {
        m_data.clear();
        AnalyticsLog::Error("Saved data is corrupted, creating new Queue");
    }
    DropOldestPastCapacity();
}

} // namespace TarnModules::Analytics
