#pragma once
// The base of every analytics tracker: a configuration asset that raises events and revenue
// through two process-wide notifications, contributes user data, and may mark a pause of
// the application as an expected interruption. Trackers are found by asset name in the
// TrackerRegistry, where whoever owns one registers it before the module starts.

#include "TarnModules/Analytics/AUserData.h"
#include "TarnModules/Analytics/AnalyticsValue.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::Analytics
{

enum class ETrackingEndpoint : int32_t
{
    AMPLITUDE = 0,
    FIREBASE = 2,
    ADJUST = 3,
};
[[nodiscard]] std::string_view EndpointName(ETrackingEndpoint endpoint) noexcept;

enum class EProgressionEvent : int32_t
{
    D3PROGRESSION_TOP_5 = 3005,
    D3PROGRESSION_TOP_20 = 3020,
    D3PROGRESSION_TOP_50 = 3050,
};
[[nodiscard]] std::string_view ProgressionEventName(EProgressionEvent event) noexcept;
[[nodiscard]] bool IsProgressionEventName(std::string_view name) noexcept;

struct SessionInterruptionToken
{
    bool isActive = false;
};

using EventTrackedHandler = std::function<void(
    std::string_view eventName, const AnalyticsDictionary* eventData, ETrackingEndpoint endPoint)>;
using RevenueTrackedHandler =
    std::function<void(std::string_view itemId, int32_t quantity, float priceInUsd)>;

class AScriptableTracker
{
public:
    virtual ~AScriptableTracker() = default;

    SessionInterruptionToken interruptionToken;

    // Handlers of every tracker's events; one each (the module's).
    static void SetOnEventTracked(EventTrackedHandler handler);
    static void SetOnRevenueTracked(RevenueTrackedHandler handler);

    [[nodiscard]] virtual int32_t ExecutionOrder() const { return 0; }
    [[nodiscard]] virtual AUserData& GetUserData() = 0;
    virtual void Initialize() = 0;
    virtual void OnBeforeTrackEvent(std::string_view eventName) {}
    virtual void PopulateExtraEventData(std::string_view eventName, AnalyticsDictionary& eventData) {}
    virtual void OnApplicationPause(bool paused) {}

protected:
    static void TrackEvent(std::string_view eventName, const AnalyticsDictionary* eventData,
                           ETrackingEndpoint endPoint);
    static void TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUsd);
    static void TrackProgressionEvent(EProgressionEvent progressionEvent,
                                      const AnalyticsDictionary* callbackParameters);
};

// A tracker with a stored user-data record of type T, loaded on first use.
template <class T> class AScriptableTrackerOf : public AScriptableTracker
{
public:
    [[nodiscard]] virtual std::string PreferencesKey() const = 0;

    [[nodiscard]] T& UserData()
    {
        if (!m_userData)
            m_userData = UserDataLoader::Load<T>(PreferencesKey());
        return *m_userData;
    }
    [[nodiscard]] AUserData& GetUserData() override { return UserData(); }
    // Forgets the loaded record: the next use reads it again (a new run in tests).
    void ReloadUserData() { m_userData.reset(); }

protected:
    AnalyticsDictionary eventData; // cleared and refilled before each event

private:
    std::shared_ptr<T> m_userData;
};

class NoUserDataScriptableTracker final : public AScriptableTrackerOf<EmptyUserData>
{
public:
    [[nodiscard]] std::string PreferencesKey() const override { return "NO_USER_DATA"; }
    void Initialize() override {}
};

// Tracker assets by name.
class TrackerRegistry
{
public:
    static void Register(std::string name, std::shared_ptr<AScriptableTracker> tracker);
    [[nodiscard]] static std::shared_ptr<AScriptableTracker> Find(std::string_view name);
    static void Clear();
};

} // namespace TarnModules::Analytics
