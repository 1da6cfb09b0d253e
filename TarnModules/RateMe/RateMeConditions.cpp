/*
 * Turns event records into whole numbers that the rule's compare conditions test against a target.
 * The asset classes read their fields in Deserialize and copy them into the runtime condition in
 * OnAfterDeserialize; the runtime condition then asks the event database for a count or an age
 * each time its value is needed. Ages pass through ToTimeUnit, which drops the fraction and
 * saturates.
 */
#include "TarnModules/RateMe/RateMeConditions.h"

#include "TarnModules/EventsManager/IEventExtensions.h"
#include "TarnModules/RateMe/RateMe.h"
#include "TarnModules/RateMe/RateMeInstance.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace TarnModules::RateMe
{
namespace
{

// The position of a name is the value of its ETimeUnit. A new unit needs an entry here, a case in
// ToTimeUnit and a higher bound in both EnumName and ParseEnum.
constexpr std::string_view TIME_UNIT_NAMES[] = {"SECONDS", "MINUTES", "HOURS", "DAYS", "WEEKS"};

void CheckEventName(const std::string& eventName, std::vector<std::string>& errors)
{
    if (EventsManager::IsNullOrWhiteSpace(eventName))
        errors.emplace_back("Please, input a valid event name");
}

void CheckTarget(int32_t target, std::vector<std::string>& errors)
{
    if (target < 0)
        errors.emplace_back("Target Value cannot represent negative times");
}

} // namespace

int32_t TimeSpanExtensions::ToTimeUnit(EventsManager::UtcTicks timeSpan, ETimeUnit timeUnit)
{
    const double seconds = std::chrono::duration<double>(timeSpan).count();
    double units = 0.0;
    switch (timeUnit)
    {
    case ETimeUnit::SECONDS:
        units = seconds;
        break;
    case ETimeUnit::MINUTES:
        units = seconds / 60.0;
        break;
    case ETimeUnit::HOURS:
        units = seconds / 3600.0;
        break;
    case ETimeUnit::DAYS:
        units = seconds / 86400.0;
        break;
    case ETimeUnit::WEEKS:
        units = seconds / 86400.0 / 7.0;
        break;
    default:
        throw std::invalid_argument("(╯°□°)╯︵ ┻━┻");
    }
    // Spans beyond the integer range (a clock far off) saturate instead of wrapping.
    constexpr double LIMIT = std::numeric_limits<int32_t>::max();
    // Only completed units count: 129600 seconds are 1.5 days and give 1, and -90 seconds are -1.5
    // minutes and give -1. The clamp has to come before the cast, because casting a double outside
    // the int32_t range is undefined.
    return static_cast<int32_t>(std::trunc(std::clamp(units, -LIMIT, LIMIT)));
}

std::string EnumName(ETimeUnit unit)
{
    const int index = static_cast<int>(unit);
    // A value outside the enum is written as its number, which ParseEnum does not accept back.
    return index >= 0 && index < 5 ? std::string(TIME_UNIT_NAMES[index]) : std::to_string(index);
}

// The match is exact, so "days" fails; on failure `out` keeps its value.
bool ParseEnum(std::string_view text, ETimeUnit& out)
{
    for (int i = 0; i < 5; ++i)
        if (TIME_UNIT_NAMES[i] == text)
        {
            out = static_cast<ETimeUnit>(i);
            return true;
        }
    return false;
}

EventsManager::IEventDatabase& RateMeDatabaseUser::Database() const
{
    // The fallback goes through the facade, so it creates the module if it does not exist yet.
    return database ? *database : RateMe::database();
}

int32_t EventRegisterCountCondition::GetCurrentValue()
{
    return Database().GetMetaData(eventName).registerCount();
}

int32_t EventLastRegisterCondition::GetCurrentValue()
{
    const std::optional<EventsManager::UtcTime>& last = Database().GetMetaData(eventName).lastRegister();
    if (!last)
        return 0;
    // With DAYS, an event registered 50 hours ago reads 2 and reaches 3 only at 72 hours. A clock
    // set back to before the registration gives a negative span.
    return TimeSpanExtensions::ToTimeUnit(EventsManager::UtcNow() - *last, timeUnit);
}

TimeSinceInstallCondition::TimeSinceInstallCondition()
{
    // The name is fixed here, so the asset form has no event name to read or check. The value
    // depends on RateMeInstance having registered this event in the database that is read.
    eventName = std::string(RateMeInstance::GAME_INSTALLED_EVENT_NAME);
}

bool ScriptableEventRegisterCountCondition::IsValid(std::vector<std::string>& errors)
{
    // The list may already hold errors from other checks, so only growth during this call counts
    // as a failure.
    const size_t before = errors.size();
    CheckEventName(m_eventName, errors);
    return errors.size() == before;
}

void ScriptableEventRegisterCountCondition::Deserialize(const nlohmann::json& data)
{
    AScriptableCompareCondition::Deserialize(data);
    // A missing name becomes an empty string, which IsValid reports; a value that is not a string
    // throws.
    m_eventName = data.value("m_eventName", std::string());
}

void ScriptableEventRegisterCountCondition::OnAfterDeserialize()
{
    // The base call comes first because `condition` must be set before the next line writes
    // through it.
    AScriptableCompareCondition::OnAfterDeserialize();
    condition->eventName = m_eventName;
}

std::shared_ptr<EventRegisterCountCondition> ScriptableEventRegisterCountCondition::CreateCondition()
{
    return std::make_shared<EventRegisterCountCondition>();
}

bool ScriptableEventLastRegisterCondition::IsValid(std::vector<std::string>& errors)
{
    const size_t before = errors.size();
    CheckEventName(m_eventName, errors);
    CheckTarget(m_targetValue, errors);
    return errors.size() == before;
}

void ScriptableEventLastRegisterCondition::Deserialize(const nlohmann::json& data)
{
    AScriptableCompareCondition::Deserialize(data);
    m_eventName = data.value("m_eventName", std::string());
    m_timeUnit = RuleSystem::ReadEnum(data, "m_timeUnit", m_timeUnit);
}

void ScriptableEventLastRegisterCondition::OnAfterDeserialize()
{
    AScriptableCompareCondition::OnAfterDeserialize();
    condition->eventName = m_eventName;
    condition->timeUnit = m_timeUnit;
}

std::shared_ptr<EventLastRegisterCondition> ScriptableEventLastRegisterCondition::CreateCondition()
{
    return std::make_shared<EventLastRegisterCondition>();
}

bool ScriptableTimeSinceInstallCondition::IsValid(std::vector<std::string>& errors)
{
    const size_t before = errors.size();
    // A negative target is refused because the value is an elapsed time; a target of 0 is
    // accepted.
    CheckTarget(m_targetValue, errors);
    return errors.size() == before;
}

void ScriptableTimeSinceInstallCondition::Deserialize(const nlohmann::json& data)
{
    AScriptableCompareCondition::Deserialize(data);
    m_timeUnit = RuleSystem::ReadEnum(data, "m_timeUnit", m_timeUnit);
}

void ScriptableTimeSinceInstallCondition::OnAfterDeserialize()
{
    AScriptableCompareCondition::OnAfterDeserialize();
    condition->timeUnit = m_timeUnit;
}

std::shared_ptr<TimeSinceInstallCondition> ScriptableTimeSinceInstallCondition::CreateCondition()
{
    return std::make_shared<TimeSinceInstallCondition>();
}

} // namespace TarnModules::RateMe
