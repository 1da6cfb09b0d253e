#pragma once
// The rate-me module's state: its settings, its event database ("RATE ME MODULE") with the
// five milestones, and the rule that decides when to ask. The rule's condition is the
// settings' condition for the current number of requests to be reminded later, and its
// actions run the flow and then build the rule again from the new counts.

#include "Engine/Async/Task.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "TarnModules/EventsManager/EventDatabase.h"
#include "TarnModules/RateMe/RateMeSettings.h"
#include "TarnModules/RateMe/SystemPopups.h"
#include "TarnModules/RuleSystem/Rule.h"

#include <memory>
#include <string_view>

namespace TarnModules::RateMe
{

class RateMeInstance
{
public:
    static constexpr std::string_view DATABASE_ID = "RATE ME MODULE";
    static constexpr std::string_view GAME_INSTALLED_EVENT_NAME = "Game Installed";
    static constexpr std::string_view SYSTEM_POPUP_SHOWN_EVENT_NAME = "System Popup Shown";
    static constexpr std::string_view REMIND_ME_LATER_REQUESTED_EVENT_NAME = "Remind Me Later Requested";
    static constexpr std::string_view DONT_SHOW_AGAIN_REQUESTED_EVENT_NAME = "Dont Show Again Requested";
    static constexpr std::string_view FEEDBACK_SENT_EVENT_NAME = "Feedback Sent";
    static constexpr const char* LAYER_NAME = "Rate Me Canvas";

    // Settings that could not be loaded give a module whose rule never holds.
    RateMeInstance(std::shared_ptr<RateMeSettings> settings,
                   std::shared_ptr<EventsManager::EventDatabase> database);
    RateMeInstance(const RateMeInstance&) = delete;
    RateMeInstance& operator=(const RateMeInstance&) = delete;

    [[nodiscard]] RateMeSettings& settings() const noexcept { return *m_settings; }
    [[nodiscard]] EventsManager::EventDatabase& database() const noexcept { return *m_database; }
    [[nodiscard]] const std::shared_ptr<EventsManager::EventDatabase>& sharedDatabase() const noexcept
    {
        return m_database;
    }
    [[nodiscard]] EventsManager::EventMetaData& gameInstalledEvent() const noexcept
    {
        return *m_gameInstalledEvent;
    }
    [[nodiscard]] const RuleSystem::Rule<>& rule() const noexcept { return m_rule; }

    // The rule's condition holds and the popups are still allowed.
    [[nodiscard]] bool canBeShown();
    // Runs the flow when the rule's condition holds; completes when the flow has ended. A
    // call while a flow runs does nothing (the popups are modal).
    [[nodiscard]] Engine::Task<> TryShowPopupAsync();
    // Runs what the rule would run without asking its condition (nor counting the trigger):
    // the flow when the popups are still allowed, else nothing. For showing the flow on demand.
    [[nodiscard]] Engine::Task<> ShowFlowAsync();
    void TriggerEvent(std::string_view name);
    void TriggerEvent(EventsManager::EventMetaData& eventData);
    // Without saving and without rebuilding the rule.
    void ResetEvent(std::string_view name);
    // Wipes the database, registers "Game Installed" again and rebuilds the rule.
    void ResetAllConditions();

    // A platform with a store gives its review service; without one the substitute popup
    // stands for the store's review.
    void SetReviewManager(std::shared_ptr<IReviewManager> reviewManager)
    {
        m_reviewManager = std::move(reviewManager);
    }

    // The flow's steps, in the order they run.
    void UpdateRule();
    [[nodiscard]] bool DoWeStillAllowThePopupToBeShown() const;
    [[nodiscard]] Engine::Task<> StartInGamePopupFlowAsync();
    [[nodiscard]] Engine::Task<> OpenRequestPopupAsync(Engine::Ref<Engine::GameObject> canvas);
    [[nodiscard]] Engine::Task<> OpenFeedbackPopupAsync(Engine::Ref<Engine::GameObject> canvas);
    [[nodiscard]] Engine::Task<> OpenSystemPopupAsync();

private:
    [[nodiscard]] RateMeTracker& Tracker() const;
    [[nodiscard]] std::unique_ptr<ASystemPopup> CreateSystemPopup() const;
    [[nodiscard]] Engine::Task<> RunFlowAsync();

    std::shared_ptr<RateMeSettings> m_settings;
    std::shared_ptr<EventsManager::EventDatabase> m_database;
    EventsManager::EventMetaData* m_gameInstalledEvent;
    EventsManager::EventMetaData* m_systemPopupShownEvent;
    EventsManager::EventMetaData* m_remindMeLaterRequestedEvent;
    EventsManager::EventMetaData* m_dontShowAgainRequestedEvent;
    EventsManager::EventMetaData* m_feedbackSentEvent;
    RuleSystem::Rule<> m_rule;
    std::shared_ptr<IReviewManager> m_reviewManager;
    std::shared_ptr<RateMeTracker> m_unconnectedTracker; // when the settings name none
    bool m_usable = true;                                // false when the settings could not be read
    bool m_flowRunning = false;
};

} // namespace TarnModules::RateMe
