#pragma once
// The consents of the player (legal terms, ad personalisation) with their popups, and the
// advertising identifier with the tracking authorisation. Everything is made the first time
// the module is touched, from its settings asset.

#include "TarnModules/UserConsent/AdvertisingIdentifier.h"
#include "TarnModules/UserConsent/ConsentArea.h"

#include <memory>

namespace TarnModules::UserConsent
{

class UserConsentModule
{
public:
    static constexpr std::string_view VERSION = "1.3.9";

    static void Initialize();
    [[nodiscard]] static LegalTerms& legalTerms();
    [[nodiscard]] static PersonalizedAds& personalizedAds();
    [[nodiscard]] static AAdvertisingIdentifier& advertisingIdentifier();

    // Another identifier for this platform (tests, a phone build); before the first touch.
    static void SetAdvertisingIdentifier(std::unique_ptr<AAdvertisingIdentifier> identifier);
    // Forgets everything (tests).
    static void Reset();
};

} // namespace TarnModules::UserConsent
