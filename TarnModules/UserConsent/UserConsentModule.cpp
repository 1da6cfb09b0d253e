/*
 * Builds the module's objects on first use and hands out references to them. The accessors go
 * through Touch, which creates ModuleObjects once and then moves in the identifier parked by
 * SetAdvertisingIdentifier, or an unsupported one when none was parked. Reset empties both
 * holders, so the next access builds everything anew.
 */
#include "TarnModules/UserConsent/UserConsentModule.h"

#include "TarnModules/UserConsent/UserConsentTracker.h"

namespace TarnModules::UserConsent
{
namespace
{

struct ModuleObjects
{
    // Declared first, so the settings are loaded before the constructor body reads them.
    UserConsentSettings settings = UserConsentSettings::Load();
    std::shared_ptr<UserConsentTracker> tracker;
    std::unique_ptr<LegalTerms> legalTerms;
    std::unique_ptr<PersonalizedAds> personalizedAds;
    std::unique_ptr<AAdvertisingIdentifier> advertisingIdentifier;

    ModuleObjects()
    {
        // The tracker asset is shared with the analytics module's list of trackers.
        auto registered = std::dynamic_pointer_cast<UserConsentTracker>(
            Analytics::TrackerRegistry::Find(settings.m_tracker));
        // The cast also gives null for a tracker of another type under this name.
        if (!registered)
        {
            registered = std::make_shared<UserConsentTracker>();
            Analytics::TrackerRegistry::Register(settings.m_tracker, registered);
        }
        tracker = registered;
        legalTerms = std::make_unique<LegalTerms>(settings);
        // The raw pointer stays valid because tracker is declared earlier and so is destroyed
        // after personalizedAds.
        personalizedAds = std::make_unique<PersonalizedAds>(settings, tracker.get());
    }
};

std::unique_ptr<ModuleObjects>& Objects()
{
    static std::unique_ptr<ModuleObjects> objects;
    return objects;
}

std::unique_ptr<AAdvertisingIdentifier>& PlatformIdentifier()
{
    static std::unique_ptr<AAdvertisingIdentifier> identifier;
    return identifier;
}

ModuleObjects& Touch()
{
    if (!Objects())
    {
        // Objects() stays null until the constructor returns, so nothing run inside it may call an
        // accessor, or Touch would start building again.
        Objects() = std::make_unique<ModuleObjects>();
        // A desktop has no advertising identifier.
        Objects()->advertisingIdentifier =
            PlatformIdentifier() ? std::move(PlatformIdentifier()) : std::make_unique<UnsupportedAdId>();
    }
    return *Objects();
}

} // namespace

void UserConsentModule::Initialize()
{
    (void)Touch();
}

LegalTerms& UserConsentModule::legalTerms()
{
    return *Touch().legalTerms;
}

PersonalizedAds& UserConsentModule::personalizedAds()
{
    return *Touch().personalizedAds;
}

AAdvertisingIdentifier& UserConsentModule::advertisingIdentifier()
{
    return *Touch().advertisingIdentifier;
}

void UserConsentModule::SetAdvertisingIdentifier(std::unique_ptr<AAdvertisingIdentifier> identifier)
{
    if (Objects())
        Objects()->advertisingIdentifier = std::move(identifier);
    else
        PlatformIdentifier() = std::move(identifier);
}

void UserConsentModule::Reset()
{
    Objects().reset();
    PlatformIdentifier().reset();
}

} // namespace TarnModules::UserConsent
