/*
 * Passes the module's calls on to the Amplitude, Firebase and Facebook clients, each reached
 * through one shared instance. The Amplitude adapter turns analytics dictionaries into the
 * library's property lists and drops events until Initialize has set its client pointer. Firebase
 * events are only collected by name while the shared dependency status has no outcome. The
 * Facebook adapter hands over its folder on construction, so SetCollectAdvertiserID can be called
 * before Initialize.
 */
#include "TarnModules/Analytics/AmplitudeAdapterEnabled.h"

#include "External/Facebook/FacebookClient.h"
#include "External/Firebase/FirebaseClient.h"
#include "TarnModules/Analytics/AnalyticsLog.h"

#include <fmt/format.h>

namespace TarnModules::Analytics
{
namespace
{

// Shared by all Firebase adapters: empty means no outcome yet, otherwise it holds whether the
// check succeeded.
std::optional<bool>& DependencyStatus()
{
    static std::optional<bool> status;
    return status;
}

// Plain ranges keep the test independent of the locale and valid for negative char values, unlike
// std::isalpha.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

AmplitudeAdapterEnabled::AmplitudeAdapterEnabled(const AnalyticsModuleSettings& settings,
                                                 std::string customUserId, External::Amplitude::HttpPost post,
                                                 std::filesystem::path journalFolder)
    : m_settings(&settings), m_customUserId(std::move(customUserId)), m_post(std::move(post)),
      m_journalFolder(std::move(journalFolder))
{
}

// The settings say what to track and the library's keys say what to disable, so each flag is
// negated: trackCity = true gives disableCity = false.
std::map<std::string, bool> AmplitudeAdapterEnabled::TrackingOptions(const AnalyticsModuleSettings& s)
{
    return {{"disableCity", !s.trackCity},         {"disableIPAddress", !s.trackIPAddress},
            {"disableIDFV", !s.trackIDFV},         {"disableIDFA", !s.trackIDFA},
            {"disableCountry", !s.trackCountry},   {"disableCarrier", !s.trackCarrier},
            {"disableADID", !s.trackAdvertisingId}};
}

void AmplitudeAdapterEnabled::Initialize()
{
    AnalyticsLog::Info("Initialize Amplitude");
    m_amplitude = &External::Amplitude::AmplitudeClient::Instance();
    m_amplitude->SetLogging(m_settings->enableAmplitudeLogs);
    m_amplitude->Configure(m_settings->amplitudeEndpoint, m_journalFolder, m_post);
    m_amplitude->Initialize(m_settings->amplitudeApiKey);
    // An empty id means the caller gave none, and the library is then left without a SetUserId
    // call.
    if (!m_customUserId.empty())
        m_amplitude->SetUserId(m_customUserId);
    m_amplitude->SetTrackingOptions(TrackingOptions(*m_settings));
}

// Refills `out`, reusing its storage. Text is passed as a view of the dictionary's own string, so
// use the result before the dictionary changes.
void AmplitudeAdapterEnabled::Convert(const AnalyticsDictionary& dictionary,
                                      std::vector<External::Amplitude::Property>& out)
{
    out.clear();
    for (const auto& [key, value] : dictionary)
    {
        // Stays null when no branch below matches, so the key is still sent, with a null value.
        External::Amplitude::PropertyValue converted = nullptr;
        if (const auto* text = std::get_if<std::string>(&value))
            converted = std::string_view(*text);
        else if (const auto* integer = std::get_if<int32_t>(&value))
            converted = int64_t(*integer);
        else if (const auto* number = std::get_if<double>(&value))
            converted = *number;
        else if (const auto* flag = std::get_if<bool>(&value))
            converted = *flag;
        out.push_back({key, converted});
    }
}

void AmplitudeAdapterEnabled::TrackEvent(std::string_view eventName, const AnalyticsDictionary& eventData,
                                         const AnalyticsDictionary& userData, std::string_view insertId)
{
    if (!m_amplitude)
        return;
    // Every event carries the whole current user data.
    m_amplitude->ClearUserProperties();
    // The properties were cleared first so that a key missing from this userData does not linger
    // from the event before. They must be set before LogEvent for this event to carry them.
    Convert(userData, m_userProperties);
    m_amplitude->SetUserProperties(m_userProperties);
    Convert(eventData, m_eventProperties);
    m_amplitude->LogEvent(eventName, m_eventProperties, insertId);
}

void AmplitudeAdapterEnabled::UploadEvents()
{
    if (m_amplitude)
        m_amplitude->UploadEvents();
}

void AmplitudeAdapterEnabled::TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUsd)
{
    if (m_amplitude)
        m_amplitude->LogRevenue(itemId, quantity, priceInUsd);
    AnalyticsLog::Info(
        fmt::format("TrackRevenue [{0}]:\nQuantity: {1}\nPrice in USD: {2}", itemId, quantity, priceInUsd));
}

void AmplitudeAdapterEnabled::Poll()
{
    if (m_amplitude)
        m_amplitude->Poll();
}

void FirebaseAdapterEnabled::Initialize()
{
    AnalyticsLog::Info("Initialize Firebase");
    External::Firebase::FirebaseClient::Instance().SetJournalFolder(m_journalFolder);
    External::Firebase::FirebaseClient::Instance().Initialize();
}

void FirebaseAdapterEnabled::TrackEvent(std::string_view eventName, const AnalyticsDictionary&)
{
    // Just the name is kept; the event's parameters are not stored.
    if (!DependencyStatus())
        m_eventsToTrack.emplace_back(eventName);
}

void FirebaseAdapterEnabled::SetDependencyStatus(std::optional<bool> ok) noexcept
{
    DependencyStatus() = ok;
}

// Reports the first rule broken. "1abc" fails on its first character, a name of 40 letters passes
// and one of 41 fails.
bool FirebaseAdapterEnabled::ValidateFirebaseParamName(std::string_view paramName)
{
    std::string reason;
    // The empty test must come first, because front() on an empty view is undefined; substr(0, 1)
    // simply gives an empty text there.
    if (paramName.empty() || !IsAsciiLetter(paramName.front()))
        reason = "First character (" + std::string(paramName.substr(0, 1)) + ") must match [a-zA-Z] rule";
    else if (paramName.size() > 40)
        reason = "Length has to be between 1 and 40";
    if (reason.empty())
        return true;
    AnalyticsLog::Error(std::string(paramName) + " doesn't match Firebase Parameters rule!\n - " + reason);
    return false;
}

FacebookAdapterEnabled::FacebookAdapterEnabled(const AnalyticsModuleSettings& settings,
                                               std::filesystem::path journalFolder)
    : m_settings(&settings), m_journalFolder(std::move(journalFolder))
{
    // The advertiser-id switch comes before initialisation: the journal must be open for it.
    External::Facebook::FacebookClient::Instance().SetJournalFolder(m_journalFolder);
}

void FacebookAdapterEnabled::Initialize()
{
    AnalyticsLog::Info("Initialize Facebook");
    External::Facebook::FacebookClient& client = External::Facebook::FacebookClient::Instance();
    client.SetAutoLogAppEventsEnabled(true);
    client.Initialize(m_settings->facebookAppId, "en_US");
}

// Relies on the journal folder set by the constructor; AnalyticsModule::Run calls it before
// Initialize.
void FacebookAdapterEnabled::SetCollectAdvertiserID(bool collect)
{
    External::Facebook::FacebookClient::Instance().SetAdvertiserIdCollectionEnabled(collect);
}

} // namespace TarnModules::Analytics
