/*
 * Checks how consent answers are asked for, stored and reported, and how each platform's
 * advertising identifier behaves. Showing a popup gives back a task that stays open until the
 * popup is closed with an answer; the answer then goes to the preferences and, through the consent
 * tracker, to the analytics events. The module is static, so the fixture resets it on both sides
 * of each test. The identifier tests replace the device with callbacks, so they decide when and
 * how it replies.
 */
#include "TarnModules/UserConsent/UserConsentModule.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Templates.h"
#include "TarnModules/UserConsent/UserConsentTracker.h"
#include "tests/TarnModules/Analytics/AnalyticsTestSupport.h"

#include <gtest/gtest.h>

namespace
{

namespace C = TarnModules::UserConsent;
namespace A = TarnModules::Analytics;

class UserConsentTest : public Testing::AnalyticsWorldTest
{
protected:
    UserConsentTest()
    {
        C::UserConsentModule::Reset();
        // Popups are built from named templates, so these bare ones stand in for the real layouts.
        // Both kinds need the AUserConsentPopup component, since that is what the tests close with
        // an answer.
        const auto popup = [](Engine::GameObject& root) { root.AddComponent<C::AUserConsentPopup>(); };
        Engine::Templates::Register("User Consent/PopupLayer", [](Engine::GameObject&) {});
        Engine::Templates::Register("User Consent/LegalTermsPopup", popup);
        Engine::Templates::Register("User Consent/PersonalizedAdsPopup", popup);
    }
    ~UserConsentTest() override { C::UserConsentModule::Reset(); }
};

TEST_F(UserConsentTest, AFreshInstallHasTermsNotAcceptedAndAdsAllowed)
{
    EXPECT_FALSE(C::UserConsentModule::legalTerms().Consent());
    EXPECT_TRUE(C::UserConsentModule::personalizedAds().Consent());
    EXPECT_FALSE(C::UserConsentModule::advertisingIdentifier().IsTrackingAllowed())
        << "a desktop has no identifier";
    EXPECT_TRUE(
        C::UserConsentModule::advertisingIdentifier().RequestTrackingAuthorizationAsync().IsCompleted());
}

// One answer and what must follow from it. storedAfter is the consent in force afterwards, not
// proof of a write: on a cancel it is true only because ads are allowed by default.
struct AnswerCase
{
    C::EConsent answer;
    bool storedAfter;
    const char* button;
};

class PersonalizedAdsAnswerTest : public UserConsentTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(PersonalizedAdsAnswerTest, TheAnswerIsStoredAndReported)
{
    const AnswerCase c = GetParam();
    C::UserConsentModule::Initialize(); // its tracker is registered before the analytics module starts
    (void)Start(
        {{"enableAdjustAndroid", false}, {"trackers", {"AnalyticsModuleTracker", "UserConsentTracker"}}});
    RunFrames(2);

    C::PersonalizedAds& ads = C::UserConsentModule::personalizedAds();
    int opened = 0, closed = 0;
    ads.onOpen.push_back([&] { ++opened; });
    ads.onClose.push_back([&] { ++closed; });
    // The popup is open as soon as this returns, with no frame in between; only the task waits for
    // the answer.
    const Engine::Task<void> shown = ads.ShowPopupAsync();
    ASSERT_NE(ads.OpenPopup(), nullptr);
    EXPECT_EQ(opened, 1);
    ads.OpenPopup()->Close(c.answer);
    RunFrames(2);
    EXPECT_TRUE(shown.IsCompleted());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads.OpenPopup(), nullptr) << "the layer goes with the popup";
    // The fallback of -1 is neither stored value, so it tells "never written" from a stored 0 or
    // 1.
    const int stored = Engine::PlayerPrefs::GetInt("ALLOW_PERSONALIZED_ADS_1", -1);
    EXPECT_EQ(stored, c.answer == C::EConsent::CANCEL ? -1 : (c.storedAfter ? 1 : 0))
        << "Cancel writes nothing";
    EXPECT_EQ(ads.Consent(), c.storedAfter);

    const std::vector<nlohmann::json> events = AmplitudeEvents();
    // The popup's events are the third and fourth, after two sent earlier, so the positions below
    // depend on what is sent at the start.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[2].at("event_type"), "POPUP_SCREEN_SHOWN");
    EXPECT_EQ(events[3].at("event_type"), "POPUP_SCREEN_CLICKED");
    EXPECT_EQ(events[3].at("event_properties").at("button"), c.button);
    EXPECT_EQ(events[3].at("event_properties").at("name"), "personalized_ads");
    // The click event must already carry the new consent, so the answer has to be in force before
    // the event is built.
    EXPECT_EQ(events[3].at("user_properties").at("ads_personalized"), c.storedAfter);
    EXPECT_EQ(events[3].at("user_properties").at("user_consent_module_version"), "1.3.9");
    EXPECT_EQ(events[3].at("user_properties").at("isLAT"), false);
}

INSTANTIATE_TEST_SUITE_P(Answers, PersonalizedAdsAnswerTest,
                         ::testing::Values(AnswerCase{C::EConsent::ACCEPT, true, "accept"},
                                           AnswerCase{C::EConsent::DENY, false, "deny"},
                                           AnswerCase{C::EConsent::CANCEL, true, "cancel"}));

// Once the terms are accepted, a further request completes at once and opens no popup. Resetting
// takes the acceptance back.
TEST_F(UserConsentTest, AcceptedLegalTermsAreNotAskedAgain)
{
    C::LegalTerms& terms = C::UserConsentModule::legalTerms();
    Engine::Task<void> first = terms.ShowPopupAsync();
    ASSERT_NE(terms.OpenPopup(), nullptr);
    terms.OpenPopup()->Close(C::EConsent::ACCEPT);
    RunFrames(1);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_TRUE(terms.Consent());
    const Engine::Task<void> second = terms.ShowPopupAsync();
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(terms.OpenPopup(), nullptr);
    terms.ResetConsent();
    EXPECT_FALSE(terms.Consent());
}

TEST_F(UserConsentTest, AFailedIdentifierRequestIsCachedAsInvalidAndAskedAgain)
{
    int requests = 0;
    // Captured by reference below, so clearing it later changes what the same fake service answers
    // the second time.
    std::string error = "service missing";
    C::UserConsentModule::SetAdvertisingIdentifier(std::make_unique<C::GAID>(
        [&](std::function<void(C::GaidAnswer)> callback)
        {
            ++requests;
            // Replies before the request function returns, which is why GetAsync is complete
            // without any frame having run.
            callback({"38400000-8cf0-11bd-b23e-10b96e40000d", false, error});
            return true;
        }));
    C::AAdvertisingIdentifier& identifier = C::UserConsentModule::advertisingIdentifier();
    EXPECT_TRUE(identifier.IsTrackingAllowed())
        << "Android reports tracking as allowed whatever the device says";
    Engine::Task<std::string> first = identifier.GetAsync();
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_EQ(first.Result(), C::AAdvertisingIdentifier::INVALID);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(C::AAdvertisingIdentifier::PREFERENCES_KEY),
              C::AAdvertisingIdentifier::INVALID);
    EXPECT_TRUE(m_log.Contains("Error while getting Advertising Identifier:\nservice missing"));

    error.clear();
    Engine::Task<std::string> second = identifier.GetAsync();
    EXPECT_EQ(requests, 2) << "an invalid cached identifier is asked for again";
    // This answer has no error, but its flag is still false, and that alone makes the result
    // invalid even though an identifier was supplied.
    EXPECT_EQ(second.Result(), C::AAdvertisingIdentifier::INVALID) << "tracking is limited";
}

TEST_F(UserConsentTest, IosAsksForAuthorisationOnlyFrom14Point5WhenUndetermined)
{
    struct IosCase
    {
        const char* version;
        C::TrackingAuthorizationStatus status;
        bool asks;
    };
    // Both conditions are needed: 14.5 is the lowest version that asks and 14.4 is just under it,
    // while the last row is new enough but already has an answer.
    const IosCase cases[] = {{"14.5", C::TrackingAuthorizationStatus::NOT_DETERMINED, true},
                             {"15.1", C::TrackingAuthorizationStatus::NOT_DETERMINED, true},
                             {"14.4", C::TrackingAuthorizationStatus::NOT_DETERMINED, false},
                             {"16.0", C::TrackingAuthorizationStatus::DENIED, false}};
    for (const IosCase& c : cases)
    {
        int asked = 0;
        C::IosDeviceProvider device;
        device.systemVersion = [&] { return std::string(c.version); };
        device.authorizationStatus = [&] { return c.status; };
        // Keeps the callback instead of calling it, so the test can see the task still waiting
        // before it replies.
        std::function<void(C::TrackingAuthorizationStatus)> reply;
        device.requestAuthorization = [&](auto callback)
        {
            ++asked;
            reply = std::move(callback);
        };
        C::IDFA idfa(device);
        Engine::Task<void> request = idfa.RequestTrackingAuthorizationAsync();
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.version;
        EXPECT_EQ(request.IsCompleted(), !c.asks) << "waits for the reply";
        // Empty where nothing was asked, and calling an empty std::function would throw. Those
        // tasks were complete from the start.
        if (reply)
            reply(C::TrackingAuthorizationStatus::AUTHORIZED);
        EXPECT_TRUE(request.IsCompleted());
    }
}

} // namespace
