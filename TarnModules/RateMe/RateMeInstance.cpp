/*
 * Decides when the player is asked for a rating and runs the popups that follow. UpdateRule picks
 * a condition from the stored milestones; when the rule triggers, its first action runs the flow
 * and its second calls UpdateRule again. The flow goes from the request popup to the store review,
 * to the feedback popup or to a recorded answer, and answers are saved through TriggerEvent. Those
 * milestones are the state that links one ask to the next, so a change to them shows in the rule
 * only after UpdateRule.
 */
#include "TarnModules/RateMe/RateMeInstance.h"

#include "Engine/Async/TaskScheduler.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/Scenes/Templates.h"
#include "GameModules/Scenes/Scenes.h"
#include "TarnModules/RateMe/FeedbackSender.h"
#include "TarnModules/RateMe/RateMeDebug.h"
#include "TarnModules/RateMe/RateMePopups.h"
#include "TarnModules/RuleSystem/Actions.h"
#include "TarnModules/RuleSystem/Conditions.h"

#include <algorithm>
#include <stdexcept>

namespace TarnModules::RateMe
{
namespace
{

// Keeps the rule from holding when there is no condition to use: the settings could not be read,
// or the chosen entry is null.
class NeverCondition final : public RuleSystem::ICondition
{
public:
    [[nodiscard]] bool IsSatisfied() override { return false; }
};

// The scene a popup opens as: the template named in the settings, else the declared one. A
// name that no scene has would leave the flow waiting for a popup that never comes.
std::string PopupScene(const std::string& configured, const char* declared)
{
    const std::string name = configured.empty() ? declared : configured;
    if (!Engine::SceneManager::IsRegistered(name))
        throw std::runtime_error("the popup scene \"" + name + "\" does not exist");
    return name;
}

} // namespace

RateMeInstance::RateMeInstance(std::shared_ptr<RateMeSettings> settings,
                               std::shared_ptr<EventsManager::EventDatabase> database)
    : m_settings(std::move(settings)), m_database(std::move(database))
{
    // Default settings take the place of missing ones, so the other methods can use m_settings
    // without a null check; m_usable remembers that they must not lead to a popup.
    if (!m_settings)
    {
        RateMeDebug::LogWarning("The settings could not be read; the popups will never be shown");
        m_settings = std::make_shared<RateMeSettings>();
        m_usable = false;
    }
    if (!m_settings->tracker())
        m_unconnectedTracker = std::make_shared<RateMeTracker>(); // its events reach no vendor
    // The wipe has to come before the "Game Installed" check below. The other way round, a first
    // start would register the event and lose it again at once.
    if (m_settings->resetOnNextExecution())
        m_database->ResetAllMetaData();
    m_gameInstalledEvent = &m_database->GetMetaData(GAME_INSTALLED_EVENT_NAME);
    // Registered only when there is no record yet; registering at each start would restart the
    // time since install.
    if (!m_gameInstalledEvent->hasBeenRegistered())
        TriggerEvent(*m_gameInstalledEvent);
    m_systemPopupShownEvent = &m_database->GetMetaData(SYSTEM_POPUP_SHOWN_EVENT_NAME);
    m_remindMeLaterRequestedEvent = &m_database->GetMetaData(REMIND_ME_LATER_REQUESTED_EVENT_NAME);
    m_dontShowAgainRequestedEvent = &m_database->GetMetaData(DONT_SHOW_AGAIN_REQUESTED_EVENT_NAME);
    m_feedbackSentEvent = &m_database->GetMetaData(FEEDBACK_SENT_EVENT_NAME);
    // Must follow the lookups above, because it reads the milestones through those pointers.
    UpdateRule();
    RateMeDebug::Log("Initialized");
}

bool RateMeInstance::canBeShown()
{
    // The rule alone is not enough: once the popups are no longer allowed, UpdateRule gives it a
    // condition that is true and an action that does nothing.
    return m_rule.canBeTriggered() && DoWeStillAllowThePopupToBeShown();
}

Engine::Task<> RateMeInstance::TryShowPopupAsync()
{
    RateMeDebug::Log("Try Show Popup");
    if (m_flowRunning)
    {
        RateMeDebug::Log("A popup flow is already running");
        co_return;
    }
    // Set before the first suspension, so a second call made while a popup is open returns early.
    // ShowFlowAsync shares the flag. Both exits clear it, since a flag left set would block every
    // later flow.
    m_flowRunning = true;
    try
    {
        (void)co_await m_rule.TryTriggerAsync();
    }
    catch (...)
    {
        m_flowRunning = false;
        throw;
    }
    m_flowRunning = false;
}

Engine::Task<> RateMeInstance::ShowFlowAsync()
{
    if (m_flowRunning)
        co_return;
    m_flowRunning = true;
    try
    {
        co_await m_rule.TriggerAsync();
    }
    catch (...)
    {
        m_flowRunning = false;
        throw;
    }
    m_flowRunning = false;
}

void RateMeInstance::TriggerEvent(std::string_view name)
{
    m_database->Register(name);
    // Saved at once, so that an answer is still known at the next start.
    m_database->Save();
}

void RateMeInstance::TriggerEvent(EventsManager::EventMetaData& eventData)
{
    TriggerEvent(eventData.name());
}

void RateMeInstance::ResetEvent(std::string_view name)
{
    m_database->ResetMetaData(name);
}

void RateMeInstance::ResetAllConditions()
{
    m_database->ResetAllMetaData();
    // The wipe also removed the install record. Without a new one the time since install would
    // read 0 for the rest of the run.
    TriggerEvent(*m_gameInstalledEvent);
    UpdateRule();
}

bool RateMeInstance::DoWeStillAllowThePopupToBeShown() const
{
    // With the in-game flow off, the milestones do not limit the asks; the rule's condition alone
    // decides.
    if (!m_settings->inGamePopupFlow.isEnabled)
        return true;
    const auto conditionCount = static_cast<int32_t>(m_settings->conditions().size());
    // Each condition serves one ask. With three conditions the asks happen at 0, 1 and 2 requests
    // for later, and the third request ends them. An empty list allows none, as 0 < 0 is false.
    return !m_feedbackSentEvent->hasBeenRegistered() &&
           m_remindMeLaterRequestedEvent->registerCount() < conditionCount &&
           !m_dontShowAgainRequestedEvent->hasBeenRegistered() &&
           !m_systemPopupShownEvent->hasBeenRegistered();
}

void RateMeInstance::UpdateRule()
{
    // Tested before the milestones, because the default settings say nothing about whether to ask.
    if (!m_usable)
    {
        m_rule.condition = std::make_shared<NeverCondition>();
        m_rule.actions = {std::make_shared<RuleSystem::DummyAction>()};
        return;
    }
    if (!DoWeStillAllowThePopupToBeShown())
    {
        m_rule.condition = std::make_shared<RuleSystem::TrueCondition>();
        m_rule.actions = {std::make_shared<RuleSystem::DummyAction>()};
        return;
    }
    // The number of requests for later is the index. With three conditions, a count of 1 picks
    // index 1, and a count of 5 with the in-game flow off picks index 2. A negative count is
    // raised to 0 before the cast, which would otherwise turn it into a huge index.
    const auto& conditions = m_settings->conditions();
    // With the in-game flow off, only outside calls raise the count; it must not run past the
    // list, so the last condition keeps being used.
    const size_t index =
        std::min(static_cast<size_t>(std::max(0, m_remindMeLaterRequestedEvent->registerCount())),
                 conditions.size() - 1);
    std::shared_ptr<RuleSystem::ICondition> condition = conditions[index];
    if (!condition)
    {
        RateMeDebug::LogWarning(
            "The condition for this ask is missing in the settings; the popups are not shown");
        condition = std::make_shared<NeverCondition>();
    }
    m_rule.condition = std::move(condition);
    const bool inGame = m_settings->inGamePopupFlow.isEnabled;
    // The order matters: the rebuild must see the milestones that the flow has just recorded. The
    // choice of flow is captured by value, so a changed isEnabled takes effect at the next
    // UpdateRule. Both lambdas hold `this`, so the rule must not outlive the instance.
    m_rule.actions = {std::make_shared<RuleSystem::SimpleAsyncAction>(
                          [this, inGame]
                          { return inGame ? StartInGamePopupFlowAsync() : OpenSystemPopupAsync(); }),
                      std::make_shared<RuleSystem::SimpleAction>([this] { UpdateRule(); })};
}

Engine::Task<> RateMeInstance::StartInGamePopupFlowAsync()
{
    RateMeDebug::Log("Start In Game Popup Flow");
    Engine::Ref<Engine::GameObject> layer;
    if (const Engine::Template layerTemplate = Engine::Templates::Load(m_settings->inGamePopupFlow.canvas))
    {
        Engine::GameObject& created = Engine::Instantiate(layerTemplate);
        created.SetName(LAYER_NAME);
        // The layer has to outlast the popups, which open and unload as scenes of their own while
        // the flow runs.
        Engine::KeepAcrossLoads(created);
        layer = &created;
    }
    else
        RateMeDebug::LogWarning("The popup layer template \"" + m_settings->inGamePopupFlow.canvas +
                                "\" does not exist; the popups show without it");
    try
    {
        co_await OpenRequestPopupAsync(layer);
    }
    catch (...)
    {
        // As the layer survives scene loads, it is destroyed on failure as well as on the normal
        // path. The reference gives null when no layer was made.
        if (Engine::GameObject* object = layer.Get())
            Engine::Destroy(*object);
        throw;
    }
    if (Engine::GameObject* object = layer.Get())
        Engine::Destroy(*object);
}

Engine::Task<> RateMeInstance::OpenRequestPopupAsync(Engine::Ref<Engine::GameObject> canvas)
{
    Tracker().OnRequestPopupShown();
    auto popupSettings = std::make_shared<RequestPopupSettings>();
    // Held here so that the answer can still be read after the popup's scene has unloaded.
    const std::shared_ptr<RequestPopup> popup = popupSettings->popup;
    Game::Scenes::OpenPopup<RequestPopupController, RequestPopupSettings>(
        popupSettings,
        PopupScene(m_settings->inGamePopupFlow.requestPopup, RequestPopupController::SCENE_NAME));
    co_await popup->OpenAsync();
    co_await Engine::NextFrame(); // the popup's scene unloads
    RateMeDebug::Log("Request Popup Response: " + std::string(EnumName(popup->response())));
    switch (popup->response())
    {
    case RequestPopup::EResponse::POSITIVE:
        Tracker().OnRequestPopupPositiveResponse();
        // No milestone is recorded for the positive answer itself; OpenSystemPopupAsync records
        // one if the review is shown.
        co_await OpenSystemPopupAsync();
        break;
    case RequestPopup::EResponse::NEGATIVE:
        Tracker().OnRequestPopupNegativeResponse();
        if (m_settings->inGamePopupFlow.feedbackPopup.empty())
        {
            // Without a feedback popup a "no" counts as "later": the next ask uses the next condition.
            RateMeDebug::Log("No feedback popup is set; the answer counts as a request to be reminded later");
            TriggerEvent(*m_remindMeLaterRequestedEvent);
        }
        else
            co_await OpenFeedbackPopupAsync(canvas);
        break;
    case RequestPopup::EResponse::REMIND_ME_LATER:
        Tracker().OnRequestPopupLaterResponse();
        // Raises the count that selects the next condition and, once it reaches the number of
        // conditions, stops the asks.
        TriggerEvent(*m_remindMeLaterRequestedEvent);
        break;
    case RequestPopup::EResponse::DONT_SHOW_AGAIN:
        Tracker().OnRequestPopupDontShowAgainResponse();
        TriggerEvent(*m_dontShowAgainRequestedEvent);
        break;
    }
}

Engine::Task<> RateMeInstance::OpenFeedbackPopupAsync(Engine::Ref<Engine::GameObject> canvas)
{
    Tracker().OnFeedbackPopupShown();
    auto popupSettings = std::make_shared<FeedbackPopupSettings>();
    const std::shared_ptr<FeedbackPopup> popup = popupSettings->popup;
    Game::Scenes::OpenPopup<FeedbackPopupController, FeedbackPopupSettings>(
        popupSettings,
        PopupScene(m_settings->inGamePopupFlow.feedbackPopup, FeedbackPopupController::SCENE_NAME));
    co_await popup->OpenAsync();
    co_await Engine::NextFrame();
    const std::string_view responseName = EnumName(popup->response());
    RateMeDebug::Log("Feedback Popup Response: " + std::string(responseName));
    switch (popup->response())
    {
    case FeedbackPopup::EResponse::RATE:
        Tracker().OnFeedbackPopupRateResponse();
        co_await OpenSystemPopupAsync();
        break;
    case FeedbackPopup::EResponse::SEND:
        Tracker().OnFeedbackPopupSendResponse();
        // Records the player's answer, not the delivery: it is registered before the message is
        // sent, and the outcome is not read.
        TriggerEvent(*m_feedbackSentEvent);
        break;
    case FeedbackPopup::EResponse::REMIND_ME_LATER:
        Tracker().OnFeedbackPopupLaterResponse();
        TriggerEvent(*m_remindMeLaterRequestedEvent);
        break;
    }
    // Written feedback goes out whatever the answer; nobody waits for it.
    if (const std::string rant = popup->rant(); !rant.empty())
    {
        // After a RATE answer this is reached only when the store review step has ended. The
        // answer's name goes along with the text.
        [[maybe_unused]] const Engine::Task<FeedbackOutcome> sending = FeedbackSender::Send(
            m_settings->inGamePopupFlow.WebhookAddress(), rant, std::string(responseName));
    }
}

Engine::Task<> RateMeInstance::OpenSystemPopupAsync()
{
    RateMeTracker& tracker = Tracker();
    // Set before the request, so that it already holds if the application pauses while the review
    // is opening. It is taken back below when nothing was shown.
    tracker.expectOnApplicationPause = true;
    RateMeDebug::Log("Requesting System Popup");
    // The popup is a temporary that lives to the end of this full expression, so it stays alive
    // across the co_await.
    const bool shown = co_await CreateSystemPopup()->OpenAsync();
    if (shown)
    {
        RateMeDebug::Log("System Popup Shown Successfully");
        tracker.OnSystemPopupShown();
        // Recorded only on success. After a failed request the count is unchanged, so the in-game
        // flow can ask again under the same condition.
        TriggerEvent(*m_systemPopupShownEvent);
    }
    else
        tracker.expectOnApplicationPause = false;
}

RateMeTracker& RateMeInstance::Tracker() const
{
    const std::shared_ptr<RateMeTracker>& tracker = m_settings->tracker();
    // The constructor makes the unconnected tracker when the settings name none, so one of the two
    // exists.
    return tracker ? *tracker : *m_unconnectedTracker;
}

std::unique_ptr<ASystemPopup> RateMeInstance::CreateSystemPopup() const
{
    // Looked up for each review, so a manager set after construction is used from the next request
    // on.
    if (m_reviewManager)
        return std::make_unique<AndroidSystemPopup>(m_reviewManager);
    // No store on this platform: the substitute stands for its review.
    return std::make_unique<FakeSystemPopup>(
        PopupScene(m_settings->fakeSystemPopup(), StoreReviewPopupController::SCENE_NAME));
}

} // namespace TarnModules::RateMe
