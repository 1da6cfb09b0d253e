#pragma once
// The module's settings asset ("Analytics/Settings"): which vendor adapters exist, their
// keys and options, the attribution wait, and the trackers of the application by name.

#include <cstdint>
#include <string>
#include <vector>

namespace TarnModules::Analytics
{

inline constexpr std::string_view SETTINGS_RESOURCE_PATH = "Analytics/Settings";

enum class AdjustEnvironment : int32_t
{
    Sandbox = 0,
    Production = 1,
};

enum class AdjustLogLevel : int32_t
{
    Verbose = 1,
    Debug = 2,
    Info = 3,
    Warn = 4,
    Error = 5,
    Assert = 6,
    Suppress = 7,
};

struct AnalyticsModuleSettings
{
    float maxSessionPauseTime = 300.0f; // seconds; a longer pause ends the session on resume
    bool enableAmplitudeAndroid = true;
    bool enableAmplitudeIos = true;
    std::string amplitudeApiKey;
    bool enableAmplitudeLogs = false;
    bool trackCarrier = false;
    bool trackAdvertisingId = true;
    bool trackCity = true;
    bool trackIPAddress = true;
    bool trackIDFV = true;
    bool trackIDFA = true;
    bool trackCountry = true;
    bool enableFacebookAndroid = true;
    bool enableFacebookIos = true;
    std::string facebookAppId;
    bool enableFirebaseAndroid = false;
    bool enableFirebaseIOS = false;
    bool enableAdjustAndroid = true;
    bool enableAdjustIos = true;
    std::string adjustIosAppToken;
    std::string adjustAndroidAppToken;
    AdjustEnvironment adjustEnvironment = AdjustEnvironment::Sandbox;
    AdjustLogLevel adjustLogLevel = AdjustLogLevel::Verbose;
    float maxWaitForInstallParameters = 10.0f;      // seconds before events go without attribution
    float simulateDelayForInstallParameters = 0.0f; // seconds added before each attribution
    std::vector<std::string> trackers;              // tracker asset names (TrackerRegistry)

    // Stand-in vendors of this build: where the Amplitude batches go (empty: the journal
    // only), how long the Adjust stand-in takes to report the attribution (negative: never),
    // and at most how many events wait for the attribution (0: no bound).
    std::string amplitudeEndpoint;
    float adjustAttributionDelay = 2.0f;
    int32_t maxPendingEvents = 10000;

    // This build answers the Android fields, as the module's first platform does.
    [[nodiscard]] bool IsAmplitudeEnabled() const noexcept { return enableAmplitudeAndroid; }
    [[nodiscard]] bool IsFacebookEnabled() const noexcept { return enableFacebookAndroid; }
    [[nodiscard]] bool IsFirebaseEnabled() const noexcept { return enableFirebaseAndroid; }
    [[nodiscard]] bool IsAdjustEnabled() const noexcept { return enableAdjustAndroid; }
    [[nodiscard]] const std::string& AdjustAppToken() const noexcept { return adjustAndroidAppToken; }

    // Fills `errors` with what an editor should fix; true when there is nothing.
    bool IsValid(std::vector<std::string>& errors) const;

    // The asset from resources; a missing or unreadable asset answers the defaults with an
    // error logged.
    [[nodiscard]] static AnalyticsModuleSettings Load(std::string_view path = SETTINGS_RESOURCE_PATH);
    // An endpoint given for this run (--analytics-endpoint) wins over the asset's.
    static void OverrideAmplitudeEndpoint(std::string endpoint);
};

} // namespace TarnModules::Analytics
