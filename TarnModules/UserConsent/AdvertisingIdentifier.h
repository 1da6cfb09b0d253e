#pragma once
// Access to the device's advertising identifier and to whether ad tracking is allowed: the
// Android identifier (GAID), the iOS one (IDFA, behind the tracking authorisation), and the
// unsupported one of platforms that have none. A valid identifier is cached in the stored
// preferences under "CACHED ADVERTISING IDENTIFIER".

#include "Engine/Async/Task.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace TarnModules::UserConsent
{

class AAdvertisingIdentifier
{
public:
    static constexpr std::string_view INVALID = "00000000-0000-0000-0000-000000000000";
    static constexpr std::string_view PREFERENCES_KEY = "CACHED ADVERTISING IDENTIFIER";

    virtual ~AAdvertisingIdentifier() = default;

    [[nodiscard]] virtual bool IsTrackingAllowed() const = 0;
    [[nodiscard]] virtual Engine::Task<void> RequestTrackingAuthorizationAsync() = 0;
    // The cached identifier when valid; otherwise asks the platform and caches its answer.
    [[nodiscard]] Engine::Task<std::string> GetAsync();
    [[nodiscard]] static bool IsValid(std::string_view value);

protected:
    [[nodiscard]] virtual Engine::Task<std::string> GetInternal() = 0;
};

// Platforms without an advertising identifier (this desktop build).
class UnsupportedAdId final : public AAdvertisingIdentifier
{
public:
    [[nodiscard]] bool IsTrackingAllowed() const override { return false; }
    [[nodiscard]] Engine::Task<void> RequestTrackingAuthorizationAsync() override
    {
        return Engine::Task<void>::Completed();
    }

protected:
    [[nodiscard]] Engine::Task<std::string> GetInternal() override
    {
        return Engine::Task<std::string>::FromResult(std::string(INVALID));
    }
};

// What the Android platform answers: the identifier, whether tracking is enabled, an error.
struct GaidAnswer
{
    std::string id;
    bool trackingEnabled = false;
    std::string error;
};
// Starts the platform's request and calls back once (false: the request could not start).
using GaidRequest = std::function<bool(std::function<void(GaidAnswer)> callback)>;

class GAID final : public AAdvertisingIdentifier
{
public:
    explicit GAID(GaidRequest request = {}) : m_request(std::move(request)) {}
    [[nodiscard]] bool IsTrackingAllowed() const override { return true; }
    [[nodiscard]] Engine::Task<void> RequestTrackingAuthorizationAsync() override
    {
        return Engine::Task<void>::Completed();
    }

protected:
    [[nodiscard]] Engine::Task<std::string> GetInternal() override;

private:
    GaidRequest m_request;
};

enum class TrackingAuthorizationStatus : int
{
    NOT_DETERMINED = 0,
    RESTRICTED = 1,
    DENIED = 2,
    AUTHORIZED = 3,
};

// What an iOS device tells: its system version, the old ad-tracking flag, the identifier,
// and the tracking authorisation (status and request). The default answers "0.0", false,
// nothing, and a status that never changes.
struct IosDeviceProvider
{
    std::function<std::string()> systemVersion = [] { return std::string("0.0"); };
    std::function<bool()> adTrackingEnabled = [] { return false; };
    std::function<std::string()> advertisingIdentifier = [] { return std::string(); };
    std::function<TrackingAuthorizationStatus()> authorizationStatus = []
    { return TrackingAuthorizationStatus::NOT_DETERMINED; };
    std::function<void(std::function<void(TrackingAuthorizationStatus)>)> requestAuthorization;
};

class IDFA final : public AAdvertisingIdentifier
{
public:
    static constexpr int THRESHOLD_MAJOR = 14;
    static constexpr double THRESHOLD_VERSION = 14.5;

    explicit IDFA(IosDeviceProvider device = {}) : m_device(std::move(device)) {}
    [[nodiscard]] bool IsTrackingAllowed() const override;
    [[nodiscard]] Engine::Task<void> RequestTrackingAuthorizationAsync() override;

protected:
    [[nodiscard]] Engine::Task<std::string> GetInternal() override;

private:
    [[nodiscard]] double SystemVersion() const;
    IosDeviceProvider m_device;
};

} // namespace TarnModules::UserConsent
