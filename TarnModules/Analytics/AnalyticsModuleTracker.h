#pragma once
// The module's own tracker: analytics sessions with their start, pause, resume and end, kept
// in the installation's AnalyticsUserData. It always runs first among the trackers.

#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsTime.h"
#include "TarnModules/Analytics/AnalyticsUserData.h"

#include <climits>
#include <memory>

namespace TarnModules::Analytics
{

inline constexpr std::string_view ANALYTICS_MODULE_USER_DATA_KEY = "AnalyticsModule_User_Data";

class AnalyticsModuleTrackerLogic
{
public:
    explicit AnalyticsModuleTrackerLogic(AnalyticsUserData& userData);

    void Start(UtcDateTime now);
    void UpdateTimeSpentInGame(float deltaTime);

private:
    AnalyticsUserData* m_userData;
    float m_internalTimeSpentInGame = 0.0f;  // seconds counted in this session
    int32_t m_timeSpentInGameOnSessionStart; // the record's total when the session started
};

class AnalyticsModuleTracker final : public AScriptableTrackerOf<AnalyticsUserData>
{
public:
    static constexpr std::string_view ASSET_NAME = "AnalyticsModuleTracker";

    [[nodiscard]] std::string PreferencesKey() const override
    {
        return std::string(ANALYTICS_MODULE_USER_DATA_KEY);
    }
    [[nodiscard]] int32_t ExecutionOrder() const override { return INT32_MIN; }
    void Initialize() override {}
    void OnBeforeTrackEvent(std::string_view eventName) override;

    // The pause after which a resume ends the session (the settings' maxSessionPauseTime).
    void SetMaxSessionPauseTime(float seconds) noexcept { m_maxSessionPauseTime = seconds; }

    [[nodiscard]] bool HasOpenSession() { return UserData().hasOpenSession; }
    [[nodiscard]] int32_t DaysAfterInstall() { return UserData().daysAfterInstall; }

    void StartSession();
    void PauseSession();
    void ResumeSession();
    void EndPreviousSessionIfAppropriate(bool bypassPauseThreshold);
    void EndSession(const ITimeProvider& timeProvider);
    void OnApplicationQuit();
    void SetIDFA_GAID(std::string_view id);
    void OnInstallParametersReceived();
    void UpdateTimeSpentInGame(float deltaTime);

private:
    std::unique_ptr<AnalyticsModuleTrackerLogic> m_logic;
    float m_maxSessionPauseTime = 300.0f;
};

} // namespace TarnModules::Analytics
