#pragma once
// The flow's analytics: which popup was shown and which button was pressed, sent to
// Amplitude through the analytics module. A tracker asset with no user data of its own
// ({"type": "RateMeTracker"}); the module registers it in the TrackerRegistry under its asset
// name, so that the analytics settings can list it.

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/Analytics/AScriptableTracker.h"

#include <functional>
#include <string_view>

namespace TarnModules::RateMe
{

class AnalyticsEvents_RateMe
{
public:
    static constexpr std::string_view POPUP_SCREEN_SHOWN = "POPUP_SCREEN_SHOWN";
    static constexpr std::string_view POPUP_SCREEN_CLICKED = "POPUP_SCREEN_CLICKED";
};

// The analytics module's tracker without user data (its own class is final).
class RateMeTracker final : public Engine::ScriptableObject,
                            public Analytics::AScriptableTrackerOf<Analytics::EmptyUserData>
{
public:
    static constexpr std::string_view TYPE_NAME = "RateMeTracker";
    static constexpr int REQUEST_POPUP_STAGE = 1;
    static constexpr int FEEDBACK_POPUP_STAGE = 2;
    static constexpr int SYSTEM_POPUP_STAGE = 3;

    // Set before the store review is asked for (it covers the game and the system pauses
    // it), cleared when the review was not shown.
    bool expectOnApplicationPause = false;

    [[nodiscard]] std::string PreferencesKey() const override { return "NO_USER_DATA"; }
    void Initialize() override {}

    // Hears every button pressed in the flow's popups (the game's own tracker reports the
    // rating answer too).
    std::function<void(int stage, std::string_view button)> onButtonPressed;

    void OnPopupShown(int stage);
    void OnRequestPopupShown() { OnPopupShown(REQUEST_POPUP_STAGE); }
    void OnFeedbackPopupShown() { OnPopupShown(FEEDBACK_POPUP_STAGE); }
    void OnSystemPopupShown() { OnPopupShown(SYSTEM_POPUP_STAGE); }

    void OnPopupButtonPressed(int stage, std::string_view button);
    void OnRequestPopupPositiveResponse() { OnPopupButtonPressed(REQUEST_POPUP_STAGE, "rate"); }
    void OnRequestPopupNegativeResponse() { OnPopupButtonPressed(REQUEST_POPUP_STAGE, "no"); }
    void OnRequestPopupLaterResponse() { OnPopupButtonPressed(REQUEST_POPUP_STAGE, "later"); }
    void OnRequestPopupDontShowAgainResponse()
    {
        OnPopupButtonPressed(REQUEST_POPUP_STAGE, "dont_show_again");
    }
    void OnFeedbackPopupSendResponse() { OnPopupButtonPressed(FEEDBACK_POPUP_STAGE, "send"); }
    void OnFeedbackPopupRateResponse() { OnPopupButtonPressed(FEEDBACK_POPUP_STAGE, "rate"); }
    void OnFeedbackPopupLaterResponse() { OnPopupButtonPressed(FEEDBACK_POPUP_STAGE, "later"); }

    // While an expected pause lasts the session interruption token is active, so that the
    // analytics session is not paused by the store review; the expectation ends on resume.
    void OnApplicationPause(bool paused) override;
};

} // namespace TarnModules::RateMe
