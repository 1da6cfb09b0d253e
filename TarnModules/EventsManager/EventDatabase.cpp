/*
 * Maps each id to one shared instance through a process-wide table and forwards the database calls
 * to it. The table and the handles share ownership, so an instance lives until both have let go.
 */
#include "TarnModules/EventsManager/EventDatabase.h"

#include <unordered_map>

namespace TarnModules::EventsManager
{
namespace
{

std::unordered_map<std::string, std::shared_ptr<EventDatabaseInstance>>& Instances()
{
    // Built on the first call, so a handle made during static initialisation still finds a ready
    // table.
    static std::unordered_map<std::string, std::shared_ptr<EventDatabaseInstance>> instances;
    return instances;
}

} // namespace

EventDatabase::EventDatabase(std::string_view id)
{
    auto& instances = Instances();
    const std::string key(id);
    if (auto it = instances.find(key); it != instances.end())
        m_instance = it->second;
    else
    {
        // Built before it is registered: a blank id throws and leaves no entry behind.
        m_instance = std::make_shared<EventDatabaseInstance>(key);
        instances.emplace(key, m_instance);
    }
}

void EventDatabase::Register(std::string_view eventName)
{
    m_instance->Register(eventName);
}

EventMetaData& EventDatabase::GetMetaData(std::string_view eventName)
{
    return m_instance->GetMetaData(eventName);
}

void EventDatabase::ResetMetaData(std::string_view eventName)
{
    m_instance->ResetMetaData(eventName);
}

void EventDatabase::Save()
{
    m_instance->Save();
}

const std::vector<std::string>& EventDatabase::GetAllRegisteredEvents()
{
    return m_instance->GetAllRegisteredEvents();
}

void EventDatabase::ResetAllMetaData()
{
    m_instance->ResetAllMetaData();
}

void EventDatabase::UnloadAllInstances()
{
    // Drops only the table's references. A handle kept from before and one made afterwards then
    // work on separate instances with the same preferences key.
    Instances().clear();
}

} // namespace TarnModules::EventsManager
