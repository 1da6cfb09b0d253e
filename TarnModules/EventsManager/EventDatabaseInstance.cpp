/*
 * Keeps a count and a last time for each event name and stores them as JSON text in the
 * preferences. Construction reads the stored text; after that, changes stay in memory until Save
 * writes the whole set. The map owns the records, while m_order points into it and fixes the order
 * of the listing and of the stored text. Register and the resets go through MarkChanged, which
 * both arms the next Save and invalidates the cached name list.
 */
#include "TarnModules/EventsManager/EventDatabaseInstance.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/EventsManager/EventsManagerDebug.h"
#include "TarnModules/EventsManager/IEventExtensions.h"
#include "TarnModules/EventsManager/PreferencesSaver.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace TarnModules::EventsManager
{
namespace
{

void CheckEventName(std::string_view eventName)
{
    if (IsNullOrWhiteSpace(eventName))
        throw std::invalid_argument("The name of an event can't be null or empty");
}

} // namespace

EventDatabaseInstance::EventDatabaseInstance(std::string id) : m_id(std::move(id))
{
    m_metaData.reserve(100);
    m_order.reserve(100);
    m_serializedMetaData.reserve(100);
    if (IsNullOrWhiteSpace(m_id))
        throw std::invalid_argument("Please, pass in a valid id");
    // Must be set before Load, which reads the preferences under this key.
    m_key = std::string(KEY_PREFIX) + m_id;
    Load();
}

void EventDatabaseInstance::Register(std::string_view eventName)
{
    GetMetaData(eventName).OnSent();
    MarkChanged();
}

// Creates the record on first request, even for a caller who only wants to look. Such a record has
// count 0, so it appears neither in the stored text nor in the listing, and nothing is marked as
// changed.
EventMetaData& EventDatabaseInstance::GetMetaData(std::string_view eventName)
{
    CheckEventName(eventName);
    const std::string name(eventName);
    auto it = m_metaData.find(name);
    if (it == m_metaData.end())
    {
        it = m_metaData.emplace(name, EventMetaData(name)).first;
        m_order.push_back(&it->second);
    }
    return it->second;
}

void EventDatabaseInstance::ResetMetaData(std::string_view eventName)
{
    auto it = m_metaData.find(std::string(eventName));
    // An unknown name is ignored rather than created. A known record is zeroed in place, so
    // references to it stay valid.
    if (it == m_metaData.end())
        return;
    it->second.Reset();
    MarkChanged();
}

// Rebuilt only after a change. Names come in the order their records were created, not the order
// of registration, and the returned reference shows the new content after a later rebuild.
const std::vector<std::string>& EventDatabaseInstance::GetAllRegisteredEvents()
{
    if (!m_cachedEventsSentValid)
    {
        m_cachedEventsSent.clear();
        for (const EventMetaData* record : m_order)
            if (record->hasBeenRegistered())
                m_cachedEventsSent.push_back(record->name());
        m_cachedEventsSentValid = true;
    }
    return m_cachedEventsSent;
}

// With A counted twice, B reset and C counted once, only A and C are written, in that order. The
// ordered JSON type keeps the fields in the order they are set.
std::string EventDatabaseInstance::Serialize()
{
    m_serializedMetaData.clear();
    for (EventMetaData* record : m_order)
        if (record->hasBeenRegistered())
            m_serializedMetaData.push_back(record);
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (EventMetaData* record : m_serializedMetaData)
    {
        nlohmann::ordered_json entry;
        entry["m_name"] = record->name();
        entry["m_registerCount"] = record->registerCount();
        entry["m_lastRegister"] = record->SerializedLastRegister();
        records.push_back(std::move(entry));
    }
    nlohmann::ordered_json root;
    root["m_serializedMetaData"] = std::move(records);
    return root.dump();
}

// Costs nothing when no change was marked since the last write; otherwise the whole text is
// replaced.
void EventDatabaseInstance::Save()
{
    if (!m_isDirty)
        return;
    m_isDirty = false;
    Engine::PlayerPrefs::SetString(m_key, Serialize());
    PreferencesSaver::RequestSave();
}

void EventDatabaseInstance::ResetAllMetaData()
{
    // Records are zeroed, not erased, because m_order and callers of GetMetaData hold pointers and
    // references to them.
    for (auto& [name, record] : m_metaData)
        record.Reset();
    Engine::PlayerPrefs::DeleteKey(m_key);
    PreferencesSaver::RequestSave();
    // The next Save therefore writes the deleted key again, with an empty list unless events were
    // registered in between.
    MarkChanged();
}

void EventDatabaseInstance::Load()
{
    const std::string text = Engine::PlayerPrefs::GetString(m_key, "");
    // Nothing stored yet is a normal first run, so no warning is logged.
    if (text.empty())
        return;
    if (ReadStoredText(text))
        return;
    // Whatever was read before the fault goes too: half a database would count wrongly.
    m_metaData.clear();
    // These pointers lead into the map just cleared, so the two must be emptied together.
    m_order.clear();
    EventsManagerDebug::LogWarning(
        "The stored event database \"" + m_id +
        "\" could not be read; it starts empty and is written anew at the next save");
}

// Fills the records as it goes and returns false at the first malformed entry, leaving the earlier
// ones for Load to discard.
bool EventDatabaseInstance::ReadStoredText(const std::string& text)
{
    // With exceptions turned off, broken text gives a discarded value, which fails the object
    // check below.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object())
        return false;
    const auto records = root.find("m_serializedMetaData");
    if (records == root.end() || !records->is_array())
        return false;
    for (const nlohmann::json& entry : *records)
    {
        if (!entry.is_object())
            return false;
        const auto name = entry.find("m_name");
        const auto count = entry.find("m_registerCount");
        const auto time = entry.find("m_lastRegister");
        if (name == entry.end() || !name->is_string() ||
            IsNullOrWhiteSpace(name->get_ref<const std::string&>()))
            return false;
        if (count == entry.end() || !count->is_number_integer() || time == entry.end() ||
            !time->is_number_integer())
            return false;
        const int64_t registerCount = count->get<int64_t>();
        // Checked at 64 bits before narrowing: 2147483648 is refused here instead of turning into
        // a negative 32-bit count.
        if (registerCount < 0 || registerCount > std::numeric_limits<int32_t>::max())
            return false;
        const std::string& key = name->get_ref<const std::string&>();
        if (m_metaData.contains(key))
        {
            // Two records of one name: the first one read stays.
            EventsManagerDebug::LogWarning("The stored event database \"" + m_id + "\" holds \"" + key +
                                           "\" twice; the second record is ignored");
            continue;
        }
        // Creating it through GetMetaData also appends it to m_order, so the stored order survives
        // a reload.
        EventMetaData& record = GetMetaData(key);
        record.Restore(static_cast<int32_t>(registerCount), time->get<int64_t>());
    }
    return true;
}

} // namespace TarnModules::EventsManager
