/*
 * Reads the asset fields from JSON and builds the runtime objects behind them on first use.
 * Deserialize has to come before the first Database() or Bus() call, because a built object is
 * kept and later changes to the fields do not reach it. The type registration has to run before
 * such assets are loaded by type name.
 */
#include "TarnModules/EventsManager/ScriptableEventBus.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace TarnModules::EventsManager
{

void ScriptableEventDatabase::Deserialize(const nlohmann::json& data)
{
    // A missing key gives an empty id, while a value of another JSON type makes the library throw.
    m_id = data.value("m_id", std::string());
}

EventDatabase& ScriptableEventDatabase::Database()
{
    if (!m_database)
        m_database = std::make_unique<EventDatabase>(m_id);
    return *m_database;
}

void ScriptableDatabasedEventBus::Deserialize(const nlohmann::json& data)
{
    m_database =
        Engine::ScriptableObjects::Load<ScriptableEventDatabase>(data.value("m_database", std::string()));
    m_eventBus = Engine::ScriptableObjects::Load<ScriptableEventBus>(data.value("m_eventBus", std::string()));
}

DatabasedEventBus& ScriptableDatabasedEventBus::Bus()
{
    if (!m_cachedPocoVersion)
    {
        // The check precedes the construction, so a failed call leaves nothing cached and a later
        // one succeeds once both references are set.
        if (!m_database || !m_eventBus)
            throw std::logic_error("ScriptableDatabasedEventBus '" + name() +
                                   "' needs a database and an event bus");
        m_cachedPocoVersion = std::make_unique<DatabasedEventBus>(m_database, m_eventBus);
    }
    return *m_cachedPocoVersion;
}

void RegisterEventsManagerAssetTypes()
{
    Engine::ScriptableObjects::RegisterType<ScriptableEventDatabase>(ScriptableEventDatabase::TYPE_NAME);
    Engine::ScriptableObjects::RegisterType<ScriptableEventBus>(ScriptableEventBus::TYPE_NAME);
    Engine::ScriptableObjects::RegisterType<ScriptableDatabasedEventBus>(
        ScriptableDatabasedEventBus::TYPE_NAME);
}

} // namespace TarnModules::EventsManager
