#pragma once
// The analytics facade: events raised by any tracker become calls on the vendor adapters,
// with every tracker's user data attached; the module keeps its own sessions; and every event
// waits in a stored queue until the install attribution is known or has timed out. A
// component on its own kept object "__AnalyticsModule__"; main thread.

#include "Engine/Async/Task.h"
#include "Engine/Core/Component.h"
#include "External/Amplitude/AmplitudeClient.h"
#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsAdapters.h"
#include "TarnModules/Analytics/AnalyticsModuleSettings.h"
#include "TarnModules/Analytics/InstallParameters.h"
#include "TarnModules/Analytics/TrackEventCacheData.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TarnModules::Analytics
{

class AnalyticsModuleTracker;

class AnalyticsModule final : public Engine::Component
{
public:
    // What the module waits for before its adapters start: the advertising identifier and
    // whether tracking is allowed (the consent module's). None: no identifier, not allowed.
    struct AdvertisingIdentity
    {
        std::string id;
        bool isTrackingAllowed = false;
    };
    using AdvertisingIdentitySource = std::function<Engine::Task<AdvertisingIdentity>()>;
    static void SetAdvertisingIdentitySource(AdvertisingIdentitySource source);
    // How Amplitude batches are posted; the engine's HTTP client unless set.
    static void SetTransport(External::Amplitude::HttpPost post);
    // The folder of the vendors' journals; the data folder's "analytics" unless set.
    static void SetJournalFolder(std::filesystem::path folder);

    // Starts the module; failures are logged, never thrown to the caller.
    static Engine::Task<void> Initialize(std::optional<std::string> customUserId = std::nullopt);
    [[nodiscard]] static bool IsInitialized() noexcept;
    [[nodiscard]] static const AnalyticsModuleSettings& Settings();
    [[nodiscard]] static AnalyticsModule* Instance() noexcept;

    // Every tracker's user data, then the install parameters'; reused by the next call.
    [[nodiscard]] static const AnalyticsDictionary& GetAllUserData();
    [[nodiscard]] static const AnalyticsValue* GetUserData(std::string_view key);

    // Back to the state before Initialize (tests): handlers detached, vendors reset.
    static void ResetForTests();

    void OnEvenTracked(std::string_view eventName, const AnalyticsDictionary* eventData,
                       ETrackingEndpoint endPoint);
    void TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUSD);
    void OnAdjustAttributionChanged(const AdjustAttribution& attribution);
    void TrackEvent(std::string_view eventName, const AnalyticsDictionary* eventData,
                    ETrackingEndpoint endPoint);

    [[nodiscard]] const TrackEventCacheDataQueue& PendingEvents() const noexcept { return m_eventsToTrack; }
    [[nodiscard]] InstallParameters& GetInstallParameters() noexcept { return *m_installParameters; }
    [[nodiscard]] AnalyticsModuleTracker& SessionTracker() noexcept { return *m_analyticsTracker; }
    [[nodiscard]] IAmplitudeAdapter& Amplitude() noexcept { return *m_amplitude; }
    [[nodiscard]] IAdjustAdapter& Adjust() noexcept { return *m_adjust; }

    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    struct HeldEvent
    {
        std::string name;
        std::optional<AnalyticsDictionary> data;
        ETrackingEndpoint endPoint;
    };

    Engine::Task<void> Run(std::optional<std::string> customUserId);
    void LoadTrackers();
    void CreateAdapters(const std::optional<std::string>& customUserId);
    void InternalTrackEvent(std::string_view eventName, AnalyticsDictionary& userData,
                            const AnalyticsDictionary& eventData, ETrackingEndpoint endPoint,
                            std::string_view insertId = {});

    std::vector<HeldEvent> m_eventsBeforeSession;
    TrackEventCacheDataQueue m_eventsToTrack;
    AnalyticsDictionary m_eventDataDict;
    AnalyticsDictionary m_userDataDict;
    AnalyticsDictionary m_pendingEventData; // a pending record read back
    AnalyticsDictionary m_pendingUserData;
    std::unique_ptr<IAmplitudeAdapter> m_amplitude;
    std::unique_ptr<IFirebaseAdapter> m_firebase;
    std::unique_ptr<IFacebookAdapter> m_facebook;
    std::unique_ptr<IAdjustAdapter> m_adjust;
    std::shared_ptr<InstallParameters> m_installParameters;
    std::shared_ptr<AnalyticsModuleTracker> m_analyticsTracker;
    std::vector<std::shared_ptr<AScriptableTracker>> m_trackers;
    bool m_isApplicationPaused = false;
    bool m_quitHandled = false;
};

} // namespace TarnModules::Analytics
