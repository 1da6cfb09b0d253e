/*
 * Keeps the single module instance in a function-local slot and forwards the static calls to it.
 * The forwarding calls go through Instance(), which on first use registers the asset types and
 * popups, loads the settings and builds the instance. IsInitialized and Shutdown work on the slot
 * directly, so they never create the module.
 */
#include "TarnModules/RateMe/RateMe.h"

#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/RateMe/RateMeConditions.h"
#include "TarnModules/RateMe/RateMePopups.h"
#include "TarnModules/RuleSystem/ScriptableRule.h"

namespace TarnModules::RateMe
{
namespace
{

std::unique_ptr<RateMeInstance>& Slot()
{
    static std::unique_ptr<RateMeInstance> instance;
    return instance;
}

} // namespace

void RegisterRateMeAssetTypes()
{
    using Engine::ScriptableObjects;
    RuleSystem::RegisterRuleSystemAssetTypes();
    ScriptableObjects::RegisterType<RateMeSettings>(RateMeSettings::TYPE_NAME);
    ScriptableObjects::RegisterType<RateMeTracker>(RateMeTracker::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableEventRegisterCountCondition>(
        ScriptableEventRegisterCountCondition::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableEventLastRegisterCondition>(
        ScriptableEventLastRegisterCondition::TYPE_NAME);
    ScriptableObjects::RegisterType<ScriptableTimeSinceInstallCondition>(
        ScriptableTimeSinceInstallCondition::TYPE_NAME);
}

RateMeInstance& RateMe::Instance()
{
    std::unique_ptr<RateMeInstance>& instance = Slot();
    if (!instance)
    {
        // Registration comes before the load, since the settings asset can only be read once its
        // type is known.
        RegisterRateMeAssetTypes();
        RegisterRateMePopups();
        std::shared_ptr<RateMeSettings> loaded = RateMeSettings::Load();
        // The analytics settings name trackers by asset; the flow's is found under its own.
        if (loaded && loaded->tracker())
            Analytics::TrackerRegistry::Register(loaded->tracker()->name(), loaded->tracker());
        // The slot is filled only after the constructor returns. Code run by that constructor must
        // not call back into RateMe: it would find the slot empty and start building another
        // instance.
        instance = std::make_unique<RateMeInstance>(
            std::move(loaded), std::make_shared<EventsManager::EventDatabase>(RateMeInstance::DATABASE_ID));
    }
    return *instance;
}

void RateMe::Initialize()
{
    (void)Instance();
}

EventsManager::EventDatabase& RateMe::database()
{
    return Instance().database();
}

RateMeSettings& RateMe::settings()
{
    return Instance().settings();
}

bool RateMe::canBeShown()
{
    return Instance().canBeShown();
}

Engine::Task<> RateMe::TryShowPopupAsync()
{
    return Instance().TryShowPopupAsync();
}

void RateMe::TriggerEvent(std::string_view name)
{
    Instance().TriggerEvent(name);
}

void RateMe::ResetEvent(std::string_view name)
{
    Instance().ResetEvent(name);
}

void RateMe::ResetAllConditions()
{
    Instance().ResetAllConditions();
}

bool RateMe::IsInitialized() noexcept
{
    return Slot() != nullptr;
}

void RateMe::Shutdown()
{
    // Destroys the instance, so references obtained from Instance(), database() or settings() are
    // invalid from here on.
    Slot().reset();
}

} // namespace TarnModules::RateMe
