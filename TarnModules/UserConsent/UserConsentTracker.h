#pragma once
// The consent module's analytics tracker: it reports the ad-personalisation popup and adds
// the consent facts to the user data of every event.

#include "TarnModules/Analytics/AScriptableTracker.h"

#include <functional>
#include <string>

namespace TarnModules::UserConsent
{

inline constexpr std::string_view USER_CONSENT_VERSION = "1.3.9";

class UserConsentUserData final : public Analytics::AUserData
{
public:
    void Populate(Analytics::AnalyticsDictionary& dictionary) const override;
    // Saving is not needed: every value is read when populating.
    void Save() const override {}
};

class UserConsentTracker final : public Analytics::AScriptableTrackerOf<UserConsentUserData>
{
public:
    static constexpr std::string_view ASSET_NAME = "UserConsentTracker";

    [[nodiscard]] std::string PreferencesKey() const override { return "UserConsent_Analytics_UserData"; }
    void Initialize() override {}

    void TrackPopupShown(std::string_view name, int32_t screenStage);
    void TrackPopupClicked(std::string_view name, int32_t screenStage, std::string_view button);
};

} // namespace TarnModules::UserConsent
