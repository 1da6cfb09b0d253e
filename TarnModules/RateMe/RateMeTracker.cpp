/*
 * Sends the popups' analytics events and marks expected pauses. The two event methods refill one
 * shared eventData, so it is cleared first, or keys such as "button" would leak into the next
 * event.
 */
#include "TarnModules/RateMe/RateMeTracker.h"

namespace TarnModules::RateMe
{

void RateMeTracker::OnPopupShown(int stage)
{
    eventData.Clear();
    eventData.Add("name", std::string("rate_me"));
    eventData.Add("screen_stage", static_cast<int32_t>(stage));
    TrackEvent(AnalyticsEvents_RateMe::POPUP_SCREEN_SHOWN, &eventData,
               Analytics::ETrackingEndpoint::AMPLITUDE);
}

void RateMeTracker::OnPopupButtonPressed(int stage, std::string_view button)
{
    eventData.Clear();
    eventData.Add("name", std::string("rate_me"));
    eventData.Add("screen_stage", static_cast<int32_t>(stage));
    eventData.Add("button", std::string(button));
    TrackEvent(AnalyticsEvents_RateMe::POPUP_SCREEN_CLICKED, &eventData,
               Analytics::ETrackingEndpoint::AMPLITUDE);
    if (onButtonPressed)
        onButtonPressed(stage, button);
}

void RateMeTracker::OnApplicationPause(bool paused)
{
    if (!expectOnApplicationPause)
        return;
    // A pause turns the token on; the resume turns it off and ends the expectation, so later
    // pauses are ignored until the flag is set again.
    interruptionToken.isActive = paused;
    if (!paused)
        expectOnApplicationPause = false;
}

} // namespace TarnModules::RateMe
