/*
 * Holds the work on one installation's analytics record: filling it for a new user, checking it,
 * storing it as JSON and copying it into the user data sent with events. VisitFields is the one
 * list of stored fields, shared by Save, ToJson and FromJson, so a new field added there is both
 * written and read. Populate and IsValid keep their own lists and need a separate change. Save
 * writes its text by hand, with the same member names that FromJson looks up.
 */
#include "TarnModules/Analytics/AnalyticsUserData.h"

#include "Engine/Platform/DeviceInfo.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Platform/Screen.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>

namespace TarnModules::Analytics
{
namespace
{

bool Blank(const std::string& text)
{
    // The cast matters for text with bytes above 127: isspace is undefined for negative values
    // other than EOF.
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Lists every stored field once, for writing and for reading.
template <class Json, class Record> void VisitFields(Record& r, auto&& visit)
{
    // These names are the stored keys. Renaming one makes FromJson miss the value in records
    // already saved, and Save writes them unescaped, so they must need no JSON escaping.
    visit("appName", r.appName);
    visit("deviceId", r.deviceId);
    visit("deviceType", r.deviceType);
    visit("idfa_gaid", r.idfa_gaid);
    visit("cohortDateTime", r.cohortDateTime);
    visit("cohortDay", r.cohortDay);
    visit("cohortDayNumber", r.cohortDayNumber);
    visit("cohortYearNumber", r.cohortYearNumber);
    visit("cohortWeekday", r.cohortWeekday);
    visit("cohortWeekNumber", r.cohortWeekNumber);
    visit("startVersion", r.startVersion);
    visit("appVersion", r.appVersion);
    visit("sessionCount", r.sessionCount);
    visit("sessionDuringDayCount", r.sessionDuringDayCount);
    visit("daysAfterInstall", r.daysAfterInstall);
    visit("activeDaysAfterInstall", r.activeDaysAfterInstall);
    visit("timeSpentInGame", r.timeSpentInGame);
    visit("installParamChanged", r.installParamChanged);
    visit("isNewUser", r.isNewUser);
    visit("lastSessionDateTime", r.lastSessionDateTime);
    visit("pauseSessionDateTime", r.pauseSessionDateTime);
    visit("hasOpenSession", r.hasOpenSession);
    visit("lastSeen", r.lastSeen);
    visit("hasPausedTime", r.hasPausedTime);
}

void AppendField(std::string& out, const std::string& text)
{
    AppendJsonString(out, text);
}
void AppendField(std::string& out, bool flag)
{
    out.append(flag ? "true" : "false");
}
// Takes integers of every width; bool also meets the constraint, but the plain overload above is
// preferred for it. A floating-point field would not match here and would convert silently to
// bool, so it needs an overload of its own.
template <class Int>
requires std::is_integral_v<Int>
void AppendField(std::string& out, Int number)
{
    fmt::format_to(std::back_inserter(out), "{}", number);
}

} // namespace

void AnalyticsUserData::Save() const
{
    static std::string text; // main thread only; kept for the next save
    text.clear();
    text.append("{\"preferencesKey\":");
    AppendJsonString(text, preferencesKey);
    VisitFields<nlohmann::ordered_json>(*this,
                                        [&](const char* name, const auto& field)
                                        {
                                            text.append(",\"");
                                            text.append(name);
                                            text.append("\":");
                                            AppendField(text, field);
                                        });
    text.push_back('}');
    Engine::PlayerPrefs::SetString(preferencesKey, text);
}

void AnalyticsUserData::InitializeUserData()
{
    // Read once, so that the cohort fields all describe the same moment, even around midnight.
    const UtcDateTime now = AnalyticsClock::Now();
    appName = Engine::DeviceInfo::ProductName();
    deviceId = Engine::DeviceInfo::UniqueIdentifier();
    deviceType = GetDeviceType();
    idfa_gaid.clear();
    cohortDateTime = now.ToStored();
    cohortDay = now.DayText();
    cohortDayNumber = now.DayOfYear();
    cohortYearNumber = now.Year();
    cohortWeekday = GetWeekdayNumber(now);
    cohortWeekNumber = GetWeekNumber(now);
    startVersion = Engine::DeviceInfo::ApplicationVersion();
    appVersion = startVersion;
    // Makes the install day count as already seen: a first session on that day raises
    // sessionDuringDayCount and leaves activeDaysAfterInstall alone, which grows from the next UTC
    // day with a session.
    lastSessionDateTime = now.ToStored();
}

bool AnalyticsUserData::IsValid() const
{
    // The chain stops at the first failure, so one call logs one message at most. An empty
    // idfa_gaid is not a failure, since InitializeUserData leaves it empty.
    const char* failure = nullptr;
    if (Blank(appName))
        failure = "appName is invalid";
    else if (Blank(deviceId))
        failure = "deviceId is invalid";
    else if (Blank(cohortDay))
        failure = "cohortDay is invalid";
    else if (Blank(startVersion))
        failure = "startVersion is invalid";
    else if (cohortDayNumber <= 0)
        failure = "cohortDayNumber is invalid";
    else if (cohortYearNumber <= 0)
        failure = "cohortYearNumber is invalid";
    else if (Blank(appVersion))
        failure = "appVersion is invalid";
    else if (Blank(deviceType))
        failure = "deviceType is invalid";
    if (failure)
    {
        AnalyticsLog::Error(failure);
        return false;
    }
    if (sessionCount < 0)
    {
        AnalyticsLog::Error("session is invalid :: " + std::to_string(sessionCount));
        return false;
    }
    if (timeSpentInGame < 0)
    {
        AnalyticsLog::Error("timeSpentInGame is invalid :: " + std::to_string(timeSpentInGame));
        return false;
    }
    return true;
}

// The keys sent are not the stored names: deviceId goes out as "uuid" and sessionCount as
// "session". Session moments and flags such as isNewUser stay out, and sessionDuringDayCount
// travels in the session events' own data instead.
void AnalyticsUserData::Populate(AnalyticsDictionary& d) const
{
    d.AddText("app", appName);
    d.AddText("uuid", deviceId);
    d.AddText("idfa_gaid", idfa_gaid);
    d.AddText("cohort_day", cohortDay);
    d.Add("cohort_day_number", cohortDayNumber);
    d.Add("cohort_year_number", cohortYearNumber);
    d.Add("cohort_weekday", cohortWeekday);
    d.Add("cohort_week_number", cohortWeekNumber);
    d.AddText("start_version", startVersion);
    d.AddText("device_type", deviceType);
    d.AddText("app_version", appVersion);
    d.Add("session", sessionCount);
    d.Add("days_after_install", daysAfterInstall);
    d.Add("active_days_after_install", activeDaysAfterInstall);
    d.Add("time_spent_in_game", timeSpentInGame);
    d.AddText("install_parameters_updated", installParamChanged);
    d.AddText("analytics_module_version", ANALYTICS_MODULE_VERSION);
}

nlohmann::ordered_json AnalyticsUserData::ToJson() const
{
    nlohmann::ordered_json json = AUserData::ToJson();
    VisitFields<nlohmann::ordered_json>(*this,
                                        [&](const char* name, const auto& field) { json[name] = field; });
    return json;
}

void AnalyticsUserData::FromJson(const nlohmann::ordered_json& json)
{
    AUserData::FromJson(json);
    VisitFields<nlohmann::ordered_json>(*this,
                                        [&](const char* name, auto& field)
                                        {
                                            // A missing member leaves the field as it was, so a
                                            // record saved before a field existed still loads. A
                                            // member of an incompatible type throws, with the
                                            // fields before it already replaced.
                                            if (auto member = json.find(name); member != json.end())
                                                member->get_to(field);
                                        });
}

std::string AnalyticsUserData::LoggedText() const
{
    nlohmann::ordered_json json = ToJson();
    // Masks a copy, not the record. An empty value stays empty, so the log still shows whether an
    // identifier was present.
    for (const char* personal : {"deviceId", "idfa_gaid"})
        if (!json[personal].get<std::string>().empty())
            json[personal] = "***";
    return json.dump();
}

std::string AnalyticsUserData::GetDeviceType(int width, int height, float dpi)
{
    // An unknown density cannot give a size in inches, and zero would divide by zero.
    if (dpi <= 0.0f)
        return "phone";
    const double w = width / double(dpi);
    const double h = height / double(dpi);
    // The diagonal in inches decides, and exactly 7 is still a phone: 2560 x 1600 at 320 dpi is 8
    // x 5 inches, about 9.4 across, so "tab"; 1080 x 1920 at 480 dpi is about 4.6, so "phone".
    return std::sqrt(w * w + h * h) > 7.0 ? "tab" : "phone";
}

std::string AnalyticsUserData::GetDeviceType()
{
    return GetDeviceType(Engine::Screen::Width(), Engine::Screen::Height(), Engine::Screen::Dpi());
}

} // namespace TarnModules::Analytics
