#pragma once
// The event database as a configuration asset: {"type": "ScriptableEventDatabase", "m_id": ...}.
// Its handle is made on first use and shares the instance of its id with every other handle.

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/EventsManager/EventDatabase.h"

#include <memory>
#include <string>

namespace TarnModules::EventsManager
{

class ScriptableEventDatabase final : public Engine::ScriptableObject, public IEventDatabase
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableEventDatabase";

    [[nodiscard]] const std::string& id() const noexcept { return m_id; }
    void SetId(std::string id) { m_id = std::move(id); }

    void Register(std::string_view eventName) override { Database().Register(eventName); }
    [[nodiscard]] EventMetaData& GetMetaData(std::string_view eventName) override
    {
        return Database().GetMetaData(eventName);
    }
    void ResetMetaData(std::string_view eventName) override { Database().ResetMetaData(eventName); }
    void Save() override { Database().Save(); }
    [[nodiscard]] const std::vector<std::string>& GetAllRegisteredEvents()
    {
        return Database().GetAllRegisteredEvents();
    }
    void ResetAllMetaData() { Database().ResetAllMetaData(); }

    void Deserialize(const nlohmann::json& data) override;

private:
    EventDatabase& Database();

    std::string m_id;
    std::unique_ptr<EventDatabase> m_database;
};

} // namespace TarnModules::EventsManager
