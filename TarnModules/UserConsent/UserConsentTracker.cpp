/*
 * Adds the consent facts to the analytics user data and sends the popup's shown and clicked
 * events.
 */
#include "TarnModules/UserConsent/UserConsentTracker.h"

#include "TarnModules/UserConsent/UserConsentModule.h"

namespace TarnModules::UserConsent
{

void UserConsentUserData::Populate(Analytics::AnalyticsDictionary& dictionary) const
{
    // Read through the module, so populating builds the module's objects if nothing has touched
    // them yet.
    dictionary.Add("ads_personalized", UserConsentModule::personalizedAds().Consent());
    dictionary.Add("user_consent_module_version", std::string(USER_CONSENT_VERSION));
    dictionary.Add("isLAT", UserConsentModule::advertisingIdentifier().IsTrackingAllowed());
}

void UserConsentTracker::TrackPopupShown(std::string_view name, int32_t screenStage)
{
    // The same dictionary serves both events; without clearing it, the "button" of a click would
    // still be there in the next shown event.
    eventData.Clear();
    eventData.Add("name", std::string(name));
    eventData.Add("screen_stage", screenStage);
    TrackEvent("POPUP_SCREEN_SHOWN", &eventData, Analytics::ETrackingEndpoint::AMPLITUDE);
}

void UserConsentTracker::TrackPopupClicked(std::string_view name, int32_t screenStage,
                                           std::string_view button)
{
    eventData.Clear();
    eventData.Add("name", std::string(name));
    eventData.Add("screen_stage", screenStage);
    eventData.Add("button", std::string(button));
    TrackEvent("POPUP_SCREEN_CLICKED", &eventData, Analytics::ETrackingEndpoint::AMPLITUDE);
}

} // namespace TarnModules::UserConsent
