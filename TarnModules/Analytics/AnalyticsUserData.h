#pragma once
// The record of the module's own tracker: who and what the installation is (application,
// device, cohort), its session counters and times. Its keys go with every Amplitude event.

#include "TarnModules/Analytics/AUserData.h"
#include "TarnModules/Analytics/AnalyticsTime.h"

#include <cstdint>
#include <string>

namespace TarnModules::Analytics
{

inline constexpr std::string_view ANALYTICS_MODULE_VERSION = "2.7.7";

class AnalyticsUserData final : public AUserData
{
public:
    std::string appName;
    std::string deviceId;
    std::string deviceType; // "tab" or "phone"
    std::string idfa_gaid;
    int64_t cohortDateTime = 0; // stored date-time
    std::string cohortDay;      // "yyyy-MM-dd"
    int32_t cohortDayNumber = 0;
    int32_t cohortYearNumber = 0;
    int32_t cohortWeekday = 0; // Monday 1 ... Sunday 7
    int32_t cohortWeekNumber = 0;
    std::string startVersion;
    std::string appVersion;
    int32_t sessionCount = 0;
    int32_t sessionDuringDayCount = 0;
    int32_t daysAfterInstall = 0;
    int32_t activeDaysAfterInstall = 0;
    int32_t timeSpentInGame = 0; // seconds in the foreground
    std::string installParamChanged;
    bool isNewUser = true;
    int64_t lastSessionDateTime = 0;
    int64_t pauseSessionDateTime = 0;
    bool hasOpenSession = false;
    int64_t lastSeen = 0;
    bool hasPausedTime = false;

    void InitializeUserData() override;
    [[nodiscard]] bool IsValid() const override;
    void Populate(AnalyticsDictionary& dictionary) const override;
    [[nodiscard]] nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::ordered_json& json) override;
    // The identifiers masked: what log lines may show.
    [[nodiscard]] std::string LoggedText() const override;
    // Saved on every tracked event: written into a reused buffer, the same text as ToJson's.
    void Save() const override;

    [[nodiscard]] static int GetWeekdayNumber(UtcDateTime time) noexcept { return time.WeekdayNumber(); }
    [[nodiscard]] static int GetWeekNumber(UtcDateTime time) noexcept { return time.WeekNumber(); }
    // "tab" when the screen's diagonal is over 7 inches, else "phone".
    [[nodiscard]] static std::string GetDeviceType(int width, int height, float dpi);
    [[nodiscard]] static std::string GetDeviceType();
};

} // namespace TarnModules::Analytics
