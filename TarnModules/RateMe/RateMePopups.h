#pragma once
// The popups of the flow as popup scenes of the scene manager. The flow makes the popup's
// model (InGamePopup), hands it over in the scene's settings and waits on it; the scene's
// controller closes the model from its buttons and unloads its scene. A popup scene that goes
// away unanswered (another screen replaced it) answers "remind me later", so the flow never
// waits forever.
//
// Scenes: "RateMeRequestPopup", "RateMeFeedbackPopup", "RateMeStoreReviewPopup" (the
// substitute for the store's review); the popup layer template "RateMe/Canvas".

#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"
#include "TarnModules/RateMe/InGamePopup.h"

#include <memory>

namespace Engine
{
class InputField;
}

namespace TarnModules::RateMe
{

struct RequestPopupSettings final : Game::SceneSettings
{
    std::shared_ptr<RequestPopup> popup = std::make_shared<RequestPopup>();
};

struct FeedbackPopupSettings final : Game::SceneSettings
{
    std::shared_ptr<FeedbackPopup> popup = std::make_shared<FeedbackPopup>();
};

struct StoreReviewPopupSettings final : Game::SceneSettings
{
    std::shared_ptr<InGamePopup> popup = std::make_shared<InGamePopup>();
};

// Popups of the flow show over whatever scene is open, above other popups.
inline constexpr int RATE_ME_POPUP_PRIORITY = 50;

class RequestPopupController final
    : public Game::SceneController<RequestPopupController, RequestPopupSettings>
{
public:
    static constexpr const char* SCENE_NAME = "RateMeRequestPopup";
    static constexpr int SCENE_POPUP_PRIORITY = RATE_ME_POPUP_PRIORITY;

    [[nodiscard]] RequestPopup& popup() { return *settings().popup; }
    // Bound to the popup's buttons.
    void Answer(RequestPopup::EResponse response);
    void OnDestroy() override;
};

class FeedbackPopupController final
    : public Game::SceneController<FeedbackPopupController, FeedbackPopupSettings>
{
public:
    static constexpr const char* SCENE_NAME = "RateMeFeedbackPopup";
    static constexpr int SCENE_POPUP_PRIORITY = RATE_ME_POPUP_PRIORITY;

    [[nodiscard]] FeedbackPopup& popup() { return *settings().popup; }
    Engine::Ref<Engine::InputField> input; // the feedback text field
    void Answer(FeedbackPopup::EResponse response);
    void OnDestroy() override;
};

class StoreReviewPopupController final
    : public Game::SceneController<StoreReviewPopupController, StoreReviewPopupSettings>
{
public:
    static constexpr const char* SCENE_NAME = "RateMeStoreReviewPopup";
    static constexpr int SCENE_POPUP_PRIORITY = RATE_ME_POPUP_PRIORITY;

    [[nodiscard]] InGamePopup& popup() { return *settings().popup; }
    int stars = 0; // the player's choice, 0 until one is tapped (the store keeps it, we do not)
    void Close();
    void OnDestroy() override;
};

// Registers the popup scenes and the layer template; idempotent.
void RegisterRateMePopups();

} // namespace TarnModules::RateMe
