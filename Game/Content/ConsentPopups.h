#pragma once
// The consent module's popup layer and its two popups, as templates: the legal terms and the
// ad-personalisation question, each a card over a shade with its answers' buttons. The
// scenes "LegalTermsPopup" and "PersonalizedAdsPopup" show one over the sea (to look at and
// to take screenshots of); no screen of the game opens them.

namespace Game::ConsentPopups
{

inline constexpr const char* LEGAL_TERMS_SCENE = "LegalTermsPopup";
inline constexpr const char* PERSONALIZED_ADS_SCENE = "PersonalizedAdsPopup";
// Names of the buttons tests press.
inline constexpr const char* ACCEPT_BUTTON = "AcceptButton";
inline constexpr const char* DENY_BUTTON = "DenyButton";
inline constexpr const char* CANCEL_BUTTON = "CancelButton";

// Registers the three templates the consent settings name, and the two scenes.
void RegisterContent();

} // namespace Game::ConsentPopups
