#pragma once
// The conditions of the rate-me rule, over the module's event database: how often an event
// was registered, how long ago it was registered last, and how long ago the game was
// installed. Their asset forms:
//
//   {"type": "ScriptableTimeSinceInstallCondition", "m_timeUnit": "DAYS",
//    "m_compareMethod": "GREATER_THAN_OR_EQUAL_TO", "m_targetValue": 3}

#include "TarnModules/EventsManager/EventMetaData.h"
#include "TarnModules/EventsManager/IEventDatabase.h"
#include "TarnModules/RuleSystem/ScriptableConditions.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace TarnModules::RateMe
{

enum class ETimeUnit : int
{
    SECONDS = 0,
    MINUTES = 1,
    HOURS = 2,
    DAYS = 3,
    WEEKS = 4,
};

class TimeSpanExtensions
{
public:
    // The span in whole units, truncated toward zero; an unknown unit throws "(╯°□°)╯︵ ┻━┻".
    [[nodiscard]] static int32_t ToTimeUnit(EventsManager::UtcTicks timeSpan, ETimeUnit timeUnit);
};

[[nodiscard]] std::string EnumName(ETimeUnit unit);
[[nodiscard]] bool ParseEnum(std::string_view text, ETimeUnit& out);

// The conditions read this database; null reads the module's own ("RATE ME MODULE").
class RateMeDatabaseUser
{
public:
    std::shared_ptr<EventsManager::IEventDatabase> database;

protected:
    [[nodiscard]] EventsManager::IEventDatabase& Database() const;
};

class EventRegisterCountCondition final : public RuleSystem::ACompareCondition<int32_t>,
                                          public RateMeDatabaseUser
{
public:
    std::string eventName;
    [[nodiscard]] int32_t GetCurrentValue() override;
};

class EventLastRegisterCondition : public RuleSystem::ACompareCondition<int32_t>, public RateMeDatabaseUser
{
public:
    std::string eventName;
    ETimeUnit timeUnit = ETimeUnit::SECONDS;
    // From the last registration to now. An event never registered has no time to measure
    // from and reads 0, so a condition of "at least N since" does not hold for it yet.
    [[nodiscard]] int32_t GetCurrentValue() override;
};

class TimeSinceInstallCondition final : public EventLastRegisterCondition
{
public:
    TimeSinceInstallCondition();
};

class ScriptableEventRegisterCountCondition final
    : public RuleSystem::AScriptableCompareCondition<int32_t, EventRegisterCountCondition>
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableEventRegisterCountCondition";

    std::string m_eventName;
    [[nodiscard]] const std::string& eventName() { return Condition().eventName; }
    void SetEventName(std::string name) { Condition().eventName = std::move(name); }

    [[nodiscard]] bool IsValid(std::vector<std::string>& errors) override;
    void Deserialize(const nlohmann::json& data) override;
    void OnAfterDeserialize() override;

protected:
    [[nodiscard]] std::shared_ptr<EventRegisterCountCondition> CreateCondition() override;
};

class ScriptableEventLastRegisterCondition final
    : public RuleSystem::AScriptableCompareCondition<int32_t, EventLastRegisterCondition>
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableEventLastRegisterCondition";

    std::string m_eventName;
    ETimeUnit m_timeUnit = ETimeUnit::SECONDS;
    [[nodiscard]] const std::string& eventName() { return Condition().eventName; }
    [[nodiscard]] ETimeUnit timeUnit() { return Condition().timeUnit; }

    [[nodiscard]] bool IsValid(std::vector<std::string>& errors) override;
    void Deserialize(const nlohmann::json& data) override;
    void OnAfterDeserialize() override;

protected:
    [[nodiscard]] std::shared_ptr<EventLastRegisterCondition> CreateCondition() override;
};

class ScriptableTimeSinceInstallCondition final
    : public RuleSystem::AScriptableCompareCondition<int32_t, TimeSinceInstallCondition>
{
public:
    static constexpr std::string_view TYPE_NAME = "ScriptableTimeSinceInstallCondition";

    ETimeUnit m_timeUnit = ETimeUnit::SECONDS;
    [[nodiscard]] ETimeUnit timeUnit() { return Condition().timeUnit; }

    [[nodiscard]] bool IsValid(std::vector<std::string>& errors) override;
    void Deserialize(const nlohmann::json& data) override;
    void OnAfterDeserialize() override;

protected:
    [[nodiscard]] std::shared_ptr<TimeSinceInstallCondition> CreateCondition() override;
};

} // namespace TarnModules::RateMe
