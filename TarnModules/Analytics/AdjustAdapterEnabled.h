#pragma once
// Attribution, events, revenue and one-time progression events through the Adjust library.
// The library reports the attribution on a thread of its own; it is handed over to the main
// thread through a mailbox that a routine looks at once a frame.

#include "Engine/Async/Task.h"
#include "Engine/Core/Object.h"
#include "TarnModules/Analytics/AnalyticsAdapters.h"
#include "TarnModules/Analytics/AnalyticsModuleSettings.h"
#include "TarnModules/Analytics/InstallParameters.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TarnModules::Analytics
{

class AnalyticsModuleTracker;

inline constexpr std::string_view PROGRESSION_EVENTS_TRACKED_KEY = "PROGRESSION_EVENTS_TRACKED_KEY";

// One value handed from any thread to the main thread.
template <class T> class MainThreadMailbox
{
public:
    void Post(T value)
    {
        const std::lock_guard lock(m_lock);
        m_value = std::move(value);
    }
    [[nodiscard]] std::optional<T> Take()
    {
        const std::lock_guard lock(m_lock);
        return std::exchange(m_value, std::nullopt);
    }

private:
    std::mutex m_lock;
    std::optional<T> m_value;
};

class AdjustAdapterEnabled final : public IAdjustAdapter
{
public:
    using AttributionChanged = std::function<void(const AdjustAttribution&)>;

    // `owner` carries the adapter's routines: they stop when it is gone.
    AdjustAdapterEnabled(const AnalyticsModuleSettings& settings, AnalyticsModuleTracker& analyticsTracker,
                         AttributionChanged onAttributionChanged, std::filesystem::path journalFolder,
                         const Engine::Object* owner);
    ~AdjustAdapterEnabled() override;

    void Initialize(InstallParameters& installParameters) override;
    void TrackEvent(std::string_view eventName, const AnalyticsDictionary& parameters) override;

    // A progression event goes once, within the first three days; every other event always.
    [[nodiscard]] bool MayBeTracked(std::string_view eventName);
    [[nodiscard]] const std::vector<std::string>& ProgressionEventsTracked() const noexcept
    {
        return m_progressionEventsTracked;
    }

private:
    Engine::Task<void> RelayAttributions();
    Engine::Task<void> TimeOut(InstallParameters& installParameters);

    const AnalyticsModuleSettings* m_settings;
    AnalyticsModuleTracker* m_analyticsTracker;
    AttributionChanged m_onAttributionChanged;
    std::filesystem::path m_journalFolder;
    const Engine::Object* m_owner;
    std::vector<std::string> m_progressionEventsTracked;
    std::shared_ptr<MainThreadMailbox<AdjustAttribution>> m_mailbox =
        std::make_shared<MainThreadMailbox<AdjustAttribution>>();
    bool m_attributionArrived = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Engine::Task<void> m_relay;
    Engine::Task<void> m_timeOut;
};

} // namespace TarnModules::Analytics
