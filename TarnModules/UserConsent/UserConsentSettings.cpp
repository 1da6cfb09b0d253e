/*
 * Loads the consent settings from their JSON resource and falls back to the struct's defaults,
 * with a logged error, when that fails.
 */
#include "TarnModules/UserConsent/UserConsentSettings.h"

#include "Engine/Scenes/Resources.h"
#include "TarnModules/UserConsent/UserConsentLog.h"

#include <nlohmann/json.hpp>

namespace TarnModules::UserConsent
{

// A key absent from the JSON keeps its member's default, so a partial asset loads; a value of the
// wrong type throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UserConsentSettings, m_popupLayer, m_legalTermsPopup,
                                                m_personalizedAdsPopup, m_nsUserTrackingUsageDescription,
                                                m_tracker, forceLegalTermsPopup)

UserConsentSettings UserConsentSettings::Load()
{
    const std::string path = std::string(PATH_IN_RESOURCES) + "/" + std::string(ASSET_NAME);
    if (const std::optional<nlohmann::json> json = Engine::Resources::LoadJson(path))
    {
        try
        {
            return json->get<UserConsentSettings>();
        }
        catch (const std::exception& e)
        {
            // Goes on to the defaults below: one bad member discards the good ones too.
            LogError("The settings \"" + path + "\" have a bad member: " + e.what());
        }
    }
    else
        LogError("The settings \"" + path + "\" are missing or not JSON; using defaults");
    return {};
}

} // namespace TarnModules::UserConsent
