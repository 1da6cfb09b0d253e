/*
 * Reads the settings asset into an AnalyticsModuleSettings, lets one run replace the Amplitude
 * endpoint, and checks that Amplitude, Facebook and Adjust have their keys when enabled. Load
 * begins with the defaults, takes the asset over them and applies the override last. The override
 * is shared by the whole process and is read inside Load, so it must be set before Load to have an
 * effect.
 */
#include "TarnModules/Analytics/AnalyticsModuleSettings.h"

#include "Engine/Scenes/Resources.h"
#include "TarnModules/Analytics/AnalyticsLog.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <optional>

namespace TarnModules::Analytics
{

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(
    AnalyticsModuleSettings, maxSessionPauseTime, enableAmplitudeAndroid, enableAmplitudeIos, amplitudeApiKey,
    enableAmplitudeLogs, trackCarrier, trackAdvertisingId, trackCity, trackIPAddress, trackIDFV, trackIDFA,
    trackCountry, enableFacebookAndroid, enableFacebookIos, facebookAppId, enableFirebaseAndroid,
    enableFirebaseIOS, enableAdjustAndroid, enableAdjustIos, adjustIosAppToken, adjustAndroidAppToken,
    adjustEnvironment, adjustLogLevel, maxWaitForInstallParameters, simulateDelayForInstallParameters,
    trackers, amplitudeEndpoint, adjustAttributionDelay, maxPendingEvents)

namespace
{

// Text made of spaces alone is as blank as empty text, for which the loop finds nothing to reject.
bool Blank(const std::string& text)
{
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::optional<std::string>& EndpointOverride()
{
    static std::optional<std::string> endpoint;
    return endpoint;
}

} // namespace

bool AnalyticsModuleSettings::IsValid(std::vector<std::string>& errors) const
{
    // Old messages go first, because the answer is taken from the list being empty.
    errors.clear();
    if (IsAmplitudeEnabled() && Blank(amplitudeApiKey))
        errors.emplace_back("Invalid Amplitude key");
    if (IsFacebookEnabled() && Blank(facebookAppId))
        errors.emplace_back("Invalid Facebook App Id");
    if (IsAdjustEnabled() && Blank(AdjustAppToken()))
        errors.emplace_back("Adjust app token cannot be empty");
    return errors.empty();
}

AnalyticsModuleSettings AnalyticsModuleSettings::Load(std::string_view path)
{
    AnalyticsModuleSettings settings;
    if (const std::optional<nlohmann::json> json = Engine::Resources::LoadJson(path))
    {
        try
        {
            // A member the asset lacks keeps its default. One of the wrong type throws, and then
            // the whole asset is given up for the defaults, not just that member.
            settings = json->get<AnalyticsModuleSettings>();
        }
        catch (const std::exception& e)
        {
            AnalyticsLog::Error("The settings \"" + std::string(path) + "\" have a bad member: " + e.what());
            settings = {};
        }
    }
    else
        AnalyticsLog::Error("The settings \"" + std::string(path) +
                            "\" are missing or not JSON; using defaults");
    // Applied after both outcomes above, so it also replaces the endpoint of the defaults.
    if (EndpointOverride())
        settings.amplitudeEndpoint = *EndpointOverride();
    return settings;
}

void AnalyticsModuleSettings::OverrideAmplitudeEndpoint(std::string endpoint)
{
    EndpointOverride() = std::move(endpoint);
}

} // namespace TarnModules::Analytics
