#pragma once
// Events with the complete current user data, and revenue, through the Amplitude library.

#include "External/Amplitude/AmplitudeClient.h"
#include "TarnModules/Analytics/AnalyticsAdapters.h"
#include "TarnModules/Analytics/AnalyticsModuleSettings.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TarnModules::Analytics
{

class AmplitudeAdapterEnabled final : public IAmplitudeAdapter
{
public:
    AmplitudeAdapterEnabled(const AnalyticsModuleSettings& settings, std::string customUserId,
                            External::Amplitude::HttpPost post, std::filesystem::path journalFolder);

    void Initialize() override;
    void TrackEvent(std::string_view eventName, const AnalyticsDictionary& eventData,
                    const AnalyticsDictionary& userData, std::string_view insertId = {}) override;
    void UploadEvents() override;
    void TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUsd) override;
    void Poll() override;

    // The tracking options as the library is given them.
    [[nodiscard]] static std::map<std::string, bool> TrackingOptions(const AnalyticsModuleSettings& settings);

private:
    void Convert(const AnalyticsDictionary& dictionary, std::vector<External::Amplitude::Property>& out);

    const AnalyticsModuleSettings* m_settings;
    std::string m_customUserId;
    External::Amplitude::HttpPost m_post;
    std::filesystem::path m_journalFolder;
    External::Amplitude::AmplitudeClient* m_amplitude = nullptr;
    std::vector<External::Amplitude::Property> m_eventProperties; // reused
    std::vector<External::Amplitude::Property> m_userProperties;  // reused
};

class FirebaseAdapterEnabled final : public IFirebaseAdapter
{
public:
    explicit FirebaseAdapterEnabled(std::filesystem::path journalFolder)
        : m_journalFolder(std::move(journalFolder))
    {
    }
    void Initialize() override;
    // Held by name until the dependency check has an outcome; this build runs no check.
    void TrackEvent(std::string_view eventName, const AnalyticsDictionary& eventData) override;
    [[nodiscard]] const std::vector<std::string>& HeldEvents() const noexcept { return m_eventsToTrack; }

    // Logs why a parameter name breaks the vendor's rule; true when it keeps it.
    static bool ValidateFirebaseParamName(std::string_view paramName);
    static void SetDependencyStatus(std::optional<bool> ok) noexcept;

private:
    std::filesystem::path m_journalFolder;
    std::vector<std::string> m_eventsToTrack;
};

class FacebookAdapterEnabled final : public IFacebookAdapter
{
public:
    FacebookAdapterEnabled(const AnalyticsModuleSettings& settings, std::filesystem::path journalFolder);
    void Initialize() override;
    void SetCollectAdvertiserID(bool collect) override;

private:
    const AnalyticsModuleSettings* m_settings;
    std::filesystem::path m_journalFolder;
};

} // namespace TarnModules::Analytics
