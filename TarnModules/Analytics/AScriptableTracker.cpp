/*
 * Passes events and revenue from the trackers to one process-wide handler each, and keeps the map
 * from names to trackers. Raising copies the handler under the lock and calls it after the lock is
 * released, so a handler may itself raise events or set handlers without deadlock. The map is not
 * covered by that lock, so a registry call that changes it must not overlap another from a
 * different thread.
 */
#include "TarnModules/Analytics/AScriptableTracker.h"

#include <map>
#include <mutex>

namespace TarnModules::Analytics
{
namespace
{

// The handlers may be set while another thread raises an event: both sides take the lock
// only to copy the handler.
std::mutex g_handlerLock;
EventTrackedHandler g_onEventTracked;
RevenueTrackedHandler g_onRevenueTracked;

// Built on the first call, so a registration made during static initialisation of another source
// file still finds a constructed map. The transparent std::less<> lets Find search by string_view
// without making a string.
std::map<std::string, std::shared_ptr<AScriptableTracker>, std::less<>>& Trackers()
{
    static std::map<std::string, std::shared_ptr<AScriptableTracker>, std::less<>> trackers;
    return trackers;
}

} // namespace

std::string_view EndpointName(ETrackingEndpoint endpoint) noexcept
{
    switch (endpoint)
    {
    case ETrackingEndpoint::AMPLITUDE:
        return "AMPLITUDE";
    case ETrackingEndpoint::FIREBASE:
        return "FIREBASE";
    case ETrackingEndpoint::ADJUST:
        return "ADJUST";
    }
    // Reached only by a value outside the enumerators 0, 2 and 3, such as a cast 1.
    return "UNKNOWN";
}

std::string_view ProgressionEventName(EProgressionEvent event) noexcept
{
    switch (event)
    {
    case EProgressionEvent::D3PROGRESSION_TOP_5:
        return "D3PROGRESSION_TOP_5";
    case EProgressionEvent::D3PROGRESSION_TOP_20:
        return "D3PROGRESSION_TOP_20";
    case EProgressionEvent::D3PROGRESSION_TOP_50:
        return "D3PROGRESSION_TOP_50";
    }
    return {};
}

// A new enumerator must be added to this list as well as to the switch in ProgressionEventName, or
// its name is not recognised here.
bool IsProgressionEventName(std::string_view name) noexcept
{
    for (const EProgressionEvent event :
         {EProgressionEvent::D3PROGRESSION_TOP_5, EProgressionEvent::D3PROGRESSION_TOP_20,
          EProgressionEvent::D3PROGRESSION_TOP_50})
        if (ProgressionEventName(event) == name)
            return true;
    return false;
}

void AScriptableTracker::SetOnEventTracked(EventTrackedHandler handler)
{
    const std::lock_guard lock(g_handlerLock);
    g_onEventTracked = std::move(handler);
}

void AScriptableTracker::SetOnRevenueTracked(RevenueTrackedHandler handler)
{
    const std::lock_guard lock(g_handlerLock);
    g_onRevenueTracked = std::move(handler);
}

void AScriptableTracker::TrackEvent(std::string_view eventName, const AnalyticsDictionary* eventData,
                                    ETrackingEndpoint endPoint)
{
    // A copy, so that a handler replaced meanwhile stays alive for this call; the module's
    // handler captures one pointer and fits the function's own storage (no allocation).
    EventTrackedHandler handler;
    {
        const std::lock_guard lock(g_handlerLock);
        handler = g_onEventTracked;
    }
    // Nobody listening: the event is lost, as before the module starts.
    if (handler)
        handler(eventName, eventData, endPoint);
}

void AScriptableTracker::TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUsd)
{
    RevenueTrackedHandler handler;
    {
        const std::lock_guard lock(g_handlerLock);
        handler = g_onRevenueTracked;
    }
    if (handler)
        handler(itemId, quantity, priceInUsd);
}

void AScriptableTracker::TrackProgressionEvent(EProgressionEvent progressionEvent,
                                               const AnalyticsDictionary* callbackParameters)
{
    TrackEvent(ProgressionEventName(progressionEvent), callbackParameters, ETrackingEndpoint::ADJUST);
}

void TrackerRegistry::Register(std::string name, std::shared_ptr<AScriptableTracker> tracker)
{
    // Registering a name again replaces its tracker; the old one lives on only while somebody else
    // shares it.
    Trackers()[std::move(name)] = std::move(tracker);
}

std::shared_ptr<AScriptableTracker> TrackerRegistry::Find(std::string_view name)
{
    auto found = Trackers().find(name);
    // The caller shares ownership, so a tracker it holds survives a later Clear.
    return found == Trackers().end() ? nullptr : found->second;
}

void TrackerRegistry::Clear()
{
    Trackers().clear();
}

} // namespace TarnModules::Analytics
