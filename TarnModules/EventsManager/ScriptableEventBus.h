/*
 * Wraps runtime buses in assets that are themselves IEventBus, so code holding the interface need
 * not know which kind it has. The interface calls go through a private Bus(), which creates the
 * target on the first call and returns the same object afterwards, so listeners and sends made
 * through one asset meet in one bus. The databased variant also gives access to its database and
 * to metadata per event type.
 */
#pragma once
// The module buses as configuration assets. ScriptableEventBus forwards to one EventBus made
// on first use; ScriptableDatabasedEventBus ({"m_database": path, "m_eventBus": path}) to one
// DatabasedEventBus over the two assets it names.

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/EventsManager/DatabasedEventBus.h"
#include "TarnModules/EventsManager/EventBus.h"
#include "TarnModules/EventsManager/ScriptableEventDatabase.h"

#include <memory>

namespace TarnModules::EventsManager
{

// Each asset object owns its EventBus and destroys it with itself; a second asset object has a
// separate one.
class ScriptableEventBus final : public Engine::ScriptableObject, public IEventBus
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableEventBus";

    // Moving the pointer hands on this call's share of the event without touching the reference
    // count.
    void Send(std::shared_ptr<IEvent> event) override { Bus().Send(std::move(event)); }
    void SendWithName(std::shared_ptr<IEvent> event, std::string_view name) override
    {
        Bus().SendWithName(std::move(event), name);
    }
    void AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper) override
    {
        Bus().AddWrapper(type, std::move(wrapper));
    }
    // Removal also goes through Bus(), so on an unused asset it creates the bus first.
    void RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper) override
    {
        Bus().RemoveWrapper(type, wrapper);
    }

private:
    // The pointer stays null until a call arrives, so an asset that is loaded but not used builds
    // no bus.
    EventBus& Bus()
    {
        if (!m_cachedEventBus)
            m_cachedEventBus = std::make_unique<EventBus>();
        return *m_cachedEventBus;
    }

    std::unique_ptr<EventBus> m_cachedEventBus;
};

class ScriptableDatabasedEventBus final : public Engine::ScriptableObject, public IEventBus
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableDatabasedEventBus";

    // Leaves both references null for Deserialize to fill; until they are set, the forwarding
    // calls throw std::logic_error.
    ScriptableDatabasedEventBus() = default;
    ScriptableDatabasedEventBus(std::shared_ptr<ScriptableEventDatabase> database,
                                std::shared_ptr<ScriptableEventBus> eventBus)
        : m_database(std::move(database)), m_eventBus(std::move(eventBus))
    {
    }

    // Builds the bus when needed, so it throws just as the sends do while a reference is missing.
    [[nodiscard]] IEventDatabase& database() { return Bus().database(); }
    void Send(std::shared_ptr<IEvent> event) override { Bus().Send(std::move(event)); }
    void SendWithName(std::shared_ptr<IEvent> event, std::string_view name) override
    {
        Bus().SendWithName(std::move(event), name);
    }
    void AddWrapper(const EventTypeInfo& type, ListenerWrapper wrapper) override
    {
        Bus().AddWrapper(type, std::move(wrapper));
    }
    void RemoveWrapper(const EventTypeInfo& type, const ListenerWrapper& wrapper) override
    {
        Bus().RemoveWrapper(type, wrapper);
    }
    // Not part of IEventBus: a caller needs this concrete type to reach the metadata of T.
    template <class T> [[nodiscard]] EventMetaData& GetMetaData(std::string_view eventName = {})
    {
        return Bus().GetMetaData<T>(eventName);
    }
    template <class T> void ResetMetaData(std::string_view eventName = {})
    {
        Bus().ResetMetaData<T>(eventName);
    }

    void Deserialize(const nlohmann::json& data) override;

private:
    // Throws when the asset's references are missing: both are required.
    DatabasedEventBus& Bus();

    std::shared_ptr<ScriptableEventDatabase> m_database;
    std::shared_ptr<ScriptableEventBus> m_eventBus;
    // Declared last and so destroyed first, while the asset still holds the two references it was
    // built from.
    std::unique_ptr<DatabasedEventBus> m_cachedPocoVersion;
};

// Makes the module's asset types loadable by their "type" names.
void RegisterEventsManagerAssetTypes();

} // namespace TarnModules::EventsManager
