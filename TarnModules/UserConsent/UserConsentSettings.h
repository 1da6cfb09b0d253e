#pragma once
// The consent module's settings asset ("User Consent/Settings"): the templates of the popup
// layer and of the two popups, the iOS tracking explanation and the module's tracker.

#include <string>
#include <string_view>

namespace TarnModules::UserConsent
{

inline constexpr std::string_view PATH_IN_RESOURCES = "User Consent";
inline constexpr std::string_view ASSET_NAME = "Settings";

struct UserConsentSettings
{
    std::string m_popupLayer = "User Consent/PopupLayer";           // interface layer template
    std::string m_legalTermsPopup = "User Consent/LegalTermsPopup"; // popup template
    std::string m_personalizedAdsPopup = "User Consent/PersonalizedAdsPopup";
    std::string m_nsUserTrackingUsageDescription = "This allows the developer and its partners to provide "
                                                   "you with a more personalized ad and user experience";
    std::string m_tracker = "UserConsentTracker"; // analytics tracker asset name
    bool forceLegalTermsPopup = false;            // kept in the asset; nothing reads it

    // The asset from resources; defaults with an error when missing or unreadable.
    [[nodiscard]] static UserConsentSettings Load();
};

} // namespace TarnModules::UserConsent
