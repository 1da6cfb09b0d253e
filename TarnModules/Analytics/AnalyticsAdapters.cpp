/*
 * Lets the module run with a vendor switched off: calls are ignored or logged, and no vendor
 * library is reached.
 */
#include "TarnModules/Analytics/AnalyticsAdapters.h"

#include "TarnModules/Analytics/AnalyticsLog.h"
#include "TarnModules/Analytics/InstallParameters.h"

#include <string>

namespace TarnModules::Analytics
{

void AmplitudeAdapterDisabled::Initialize()
{
    AnalyticsLog::Info("Skipping Amplitude Initialization");
}

void FirebaseAdapterDisabled::Initialize()
{
    AnalyticsLog::Info("Skipping Firebase Initialization");
}

void FirebaseAdapterDisabled::TrackEvent(std::string_view eventName, const AnalyticsDictionary&)
{
    AnalyticsLog::Warning("Trying to log events to Firebase, but Firebase is disabled! :: Event: " +
                          std::string(eventName));
}

void FacebookAdapterDisabled::Initialize()
{
    AnalyticsLog::Info("Skipping Facebook Initialization");
}

void AdjustAdapterDisabled::Initialize(InstallParameters& installParameters)
{
    AnalyticsLog::Info("Skipping Adjust Initialization");
    // AnalyticsModule::Run waits in WaitUntilCanBeSent before it enables its per-frame work, so
    // without this call pending events would stay queued.
    installParameters.Timeout();
}

} // namespace TarnModules::Analytics
