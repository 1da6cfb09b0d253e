#pragma once
// The data behind one database id, shared by every handle with that id. Stored in the
// preferences under "EVENT_DATABASE_" + id as {"m_serializedMetaData": [{"m_name",
// "m_registerCount", "m_lastRegister"}, ...]}, only records registered since their last reset.
// Stored text that cannot be read starts the database empty, with a warning.

#include "TarnModules/EventsManager/EventMetaData.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarnModules::EventsManager
{

class EventDatabaseInstance
{
public:
    static constexpr std::string_view KEY_PREFIX = "EVENT_DATABASE_";

    // Loads the stored records; a blank id throws std::invalid_argument.
    explicit EventDatabaseInstance(std::string id);
    EventDatabaseInstance(const EventDatabaseInstance&) = delete;
    EventDatabaseInstance& operator=(const EventDatabaseInstance&) = delete;

    [[nodiscard]] const std::string& id() const noexcept { return m_id; }
    [[nodiscard]] const std::string& key() const noexcept { return m_key; }
    [[nodiscard]] bool isDirty() const noexcept { return m_isDirty; }

    void Register(std::string_view eventName);
    [[nodiscard]] EventMetaData& GetMetaData(std::string_view eventName);
    void ResetMetaData(std::string_view eventName);
    [[nodiscard]] const std::vector<std::string>& GetAllRegisteredEvents();
    void Save();
    void ResetAllMetaData();

    // The stored form of the records (what Save writes).
    [[nodiscard]] std::string Serialize();

private:
    void Load();
    [[nodiscard]] bool ReadStoredText(const std::string& text);
    void MarkChanged() noexcept
    {
        m_isDirty = true;
        m_cachedEventsSentValid = false;
    }

    std::string m_id;
    std::string m_key;
    std::unordered_map<std::string, EventMetaData> m_metaData; // nodes never move: records stay live
    std::vector<EventMetaData*> m_order;                       // insertion order, for stable stored text
    std::vector<EventMetaData*> m_serializedMetaData;          // filled just before writing
    std::vector<std::string> m_cachedEventsSent;
    bool m_cachedEventsSentValid = false;
    bool m_isDirty = true; // the first Save always writes
};

} // namespace TarnModules::EventsManager
