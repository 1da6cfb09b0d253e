/*
 * Gets an advertising identifier, from the stored preferences when a valid one is there and
 * otherwise from the platform, and asks for tracking permission on systems that have it. GetAsync
 * owns the caching and calls the platform's GetInternal. Platform calls go through injected
 * functions, and their callbacks are turned into awaitable tasks.
 */
#include "TarnModules/UserConsent/AdvertisingIdentifier.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/UserConsent/UserConsentLog.h"

#include <cctype>
#include <cstdlib>

namespace TarnModules::UserConsent
{

bool AAdvertisingIdentifier::IsValid(std::string_view value)
{
    bool blank = true;
    for (const char c : value)
        if (!std::isspace(static_cast<unsigned char>(c)))
            blank = false;
    return !blank && value != INVALID;
}

Engine::Task<std::string> AAdvertisingIdentifier::GetAsync()
{
    const std::string cached = Engine::PlayerPrefs::GetString(PREFERENCES_KEY);
    if (IsValid(cached))
        co_return cached;
    std::string id = co_await GetInternal();
    // Stored even when invalid; an invalid one is asked for again next time.
    Engine::PlayerPrefs::SetString(PREFERENCES_KEY, id);
    co_return id;
}

Engine::Task<std::string> GAID::GetInternal()
{
    // Shared, because the request's callback keeps its own reference and may answer after this
    // call has suspended.
    auto answer = std::make_shared<Engine::TaskCompletionSource<GaidAnswer>>();
    const auto deliver = [answer](GaidAnswer a) { answer->SetResult(std::move(a)); };
    // An empty or refused request gets an invalid answer here, since the await below would
    // otherwise have nothing to finish it.
    if (!m_request || !m_request(deliver))
        deliver({std::string(INVALID), false, {}});
    const GaidAnswer a = co_await answer->GetTask();
    if (!a.error.empty())
        LogError("Error while getting Advertising Identifier:\n" + a.error);
    if (!a.error.empty() || !a.trackingEnabled || !IsValid(a.id))
        co_return std::string(INVALID);
    co_return a.id;
}

double IDFA::SystemVersion() const
{
    // strtod stops at the second dot, so "14.5.1" gives 14.5; text without a leading number gives
    // 0.
    return std::strtod(m_device.systemVersion().c_str(), nullptr);
}

bool IDFA::IsTrackingAllowed() const
{
    // The cast drops the minor part: 13.7 becomes 13 and uses the old flag, 14.2 becomes 14 and
    // uses the authorisation status.
    if (static_cast<int>(SystemVersion()) < THRESHOLD_MAJOR)
        return m_device.adTrackingEnabled();
    return m_device.authorizationStatus() == TrackingAuthorizationStatus::AUTHORIZED;
}

Engine::Task<void> IDFA::RequestTrackingAuthorizationAsync()
{
    if (IsValid(m_device.advertisingIdentifier()))
        co_return;
    // A status already decided, or a device without a request function, returns here without a
    // prompt.
    if (SystemVersion() < THRESHOLD_VERSION ||
        m_device.authorizationStatus() != TrackingAuthorizationStatus::NOT_DETERMINED ||
        !m_device.requestAuthorization)
        co_return;
    auto reply = std::make_shared<Engine::TaskCompletionSource<TrackingAuthorizationStatus>>();
    m_device.requestAuthorization([reply](TrackingAuthorizationStatus status) { reply->SetResult(status); });
    (void)co_await reply->GetTask();
}

Engine::Task<std::string> IDFA::GetInternal()
{
    return Engine::Task<std::string>::FromResult(m_device.advertisingIdentifier());
}

} // namespace TarnModules::UserConsent
