/*
 * Opens, pauses, resumes and ends analytics sessions, and keeps their counters and times in the
 * stored user record. StartSession closes a session still marked open, lets the logic object count
 * the new one, then raises the launch events. A pause just notes its time; the resume decides
 * whether that session ends and another starts. The logic object works on the same record through
 * a plain pointer, so the record must outlive it.
 */
#include "TarnModules/Analytics/AnalyticsModuleTracker.h"

#include "Engine/Platform/DeviceInfo.h"

#include <fmt/format.h>

namespace TarnModules::Analytics
{

AnalyticsModuleTrackerLogic::AnalyticsModuleTrackerLogic(AnalyticsUserData& userData)
    : m_userData(&userData), m_timeSpentInGameOnSessionStart(userData.timeSpentInGame)
{
}

void AnalyticsModuleTrackerLogic::Start(UtcDateTime now)
{
    AnalyticsUserData& r = *m_userData;
    r.hasOpenSession = true;
    m_timeSpentInGameOnSessionStart = r.timeSpentInGame;
    ++r.sessionCount;
    const UtcDateTime last = UtcDateTime::FromStored(r.lastSessionDateTime);
    // Days are UTC calendar days, not spans of 24 hours: sessions at 23:59 and 00:01 count as two
    // active days. The stored start has to be compared here, before it is overwritten at the end.
    if (now.DayOfYear() != last.DayOfYear() || now.Year() != last.Year())
    {
        ++r.activeDaysAfterInstall;
        r.sessionDuringDayCount = 1;
    }
    else
        ++r.sessionDuringDayCount;
    const UtcDateTime cohort = UtcDateTime::FromStored(r.cohortDateTime);
    // Whole periods of 24 hours, cut down: 47 hours after the cohort moment give 1. A zero cohort
    // moment gives 0 instead of a count from year 1.
    r.daysAfterInstall = cohort.ticks > 0 ? static_cast<int32_t>(now.SecondsSince(cohort) / 86400.0) : 0;
    r.lastSessionDateTime = now.ToStored();
}

void AnalyticsModuleTrackerLogic::UpdateTimeSpentInGame(float deltaTime)
{
    // Fractions are kept here and cut only in the record: two updates of 0.6 seconds give 1, not
    // 0.
    m_internalTimeSpentInGame += deltaTime;
    m_userData->timeSpentInGame =
        m_timeSpentInGameOnSessionStart + static_cast<int32_t>(m_internalTimeSpentInGame);
}

void AnalyticsModuleTracker::StartSession()
{
    AnalyticsUserData& r = UserData();
    m_logic = std::make_unique<AnalyticsModuleTrackerLogic>(r);
    // Must come before Start, which overwrites the session start and the day's count that the
    // completed event reports.
    EndPreviousSessionIfAppropriate(true);
    m_logic->Start(AnalyticsClock::Now());
    r.appVersion = Engine::DeviceInfo::ApplicationVersion();
    if (r.isNewUser)
    {
        TrackEvent("LAUNCH_FIRST_TIME", nullptr, ETrackingEndpoint::AMPLITUDE);
        r.isNewUser = false;
    }
    eventData.Clear();
    eventData.Add("session_during_day", r.sessionDuringDayCount);
    TrackEvent("LAUNCH_SESSION_STARTED", &eventData, ETrackingEndpoint::AMPLITUDE);
    r.Save();
}

void AnalyticsModuleTracker::PauseSession()
{
    AnalyticsUserData& r = UserData();
    r.pauseSessionDateTime = AnalyticsClock::Now().ToStored();
    r.hasPausedTime = true;
    r.Save();
}

void AnalyticsModuleTracker::ResumeSession()
{
    EndPreviousSessionIfAppropriate(false);
    if (!UserData().hasOpenSession)
        StartSession();
}

void AnalyticsModuleTracker::EndPreviousSessionIfAppropriate(bool bypassPauseThreshold)
{
    AnalyticsUserData& r = UserData();
    if (!r.hasOpenSession)
        return;
    const UtcDateTime last = UtcDateTime::FromStored(r.hasPausedTime ? r.pauseSessionDateTime : r.lastSeen);
    // The session ends at its last known moment, so idle time is left out: with a limit of 300
    // seconds, a start at 0, a pause at 100 and a resume at 500 give 400 idle seconds and a
    // session_time of 100. A pause of exactly 300 keeps the session.
    if (AnalyticsClock::Now().SecondsSince(last) > m_maxSessionPauseTime || bypassPauseThreshold)
        EndSession(CustomTimeProvider(last));
}

void AnalyticsModuleTracker::EndSession(const ITimeProvider& timeProvider)
{
    AnalyticsUserData& r = UserData();
    const double sessionTime =
        timeProvider.Time().SecondsSince(UtcDateTime::FromStored(r.lastSessionDateTime));
    eventData.Clear();
    eventData.Add("session_time", sessionTime);
    eventData.Add("session_during_day", r.sessionDuringDayCount);
    TrackEvent("LAUNCH_SESSION_COMPLETED", &eventData, ETrackingEndpoint::AMPLITUDE);
    // Cleared after the event is raised, since OnBeforeTrackEvent logs an error when it finds no
    // open session.
    r.hasOpenSession = false;
    r.Save();
}

void AnalyticsModuleTracker::OnApplicationQuit()
{
    AnalyticsLog::Info(fmt::format("{0} :: {1} = {2}", "OnApplicationQuit", "hasOpenSession",
                                   UserData().hasOpenSession ? "True" : "False"));
    EndSession(AnalyticsClock::Current());
}

void AnalyticsModuleTracker::OnBeforeTrackEvent(std::string_view eventName)
{
    AnalyticsUserData& r = UserData();
    if (!r.hasOpenSession)
        AnalyticsLog::Error(
            "The event '" + std::string(eventName) +
            "' happened BEFORE Session Start! Please report this to the Core Team and try to find "
            "reproduction steps.");
    r.lastSeen = AnalyticsClock::Now().ToStored();
    r.Save();
}

void AnalyticsModuleTracker::SetIDFA_GAID(std::string_view id)
{
    UserData().idfa_gaid = std::string(id);
}

void AnalyticsModuleTracker::OnInstallParametersReceived()
{
    AnalyticsUserData& r = UserData();
    r.installParamChanged = AnalyticsClock::Now().DayText();
    r.Save();
    TrackEvent("INSTALL_PARAMETERS_RECEIVED", nullptr, ETrackingEndpoint::AMPLITUDE);
    TrackEvent("INSTALL_PARAMETERS_RECEIVED", nullptr, ETrackingEndpoint::ADJUST);
}

void AnalyticsModuleTracker::UpdateTimeSpentInGame(float deltaTime)
{
    // There is no logic object before the first StartSession; time passed until then is not
    // counted.
    if (m_logic)
        m_logic->UpdateTimeSpentInGame(deltaTime);
}

} // namespace TarnModules::Analytics
