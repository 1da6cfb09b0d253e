#pragma once
// The rate-me module's facade. The module is made on first use (start-up calls Initialize so
// that "Game Installed" is registered at the first start) and lives for the process. No
// screen of the game opens the flow; TryShowPopupAsync is there for the screens that will.

#include "Engine/Async/Task.h"
#include "TarnModules/EventsManager/EventDatabase.h"
#include "TarnModules/RateMe/RateMeInstance.h"

#include <memory>
#include <string_view>

namespace TarnModules::RateMe
{

class RateMe
{
public:
    // Makes sure the module exists.
    static void Initialize();
    [[nodiscard]] static EventsManager::EventDatabase& database();
    [[nodiscard]] static RateMeSettings& settings();
    [[nodiscard]] static bool canBeShown();
    [[nodiscard]] static Engine::Task<> TryShowPopupAsync();
    static void TriggerEvent(std::string_view name);
    static void ResetEvent(std::string_view name);
    static void ResetAllConditions();
    [[nodiscard]] static RateMeInstance& Instance();

    [[nodiscard]] static bool IsInitialized() noexcept;

    // Forgets the module, so that the next use makes it anew from the stored records (a new
    // run, in tests).
    static void Shutdown();
};

// Makes the module's asset types loadable; idempotent.
void RegisterRateMeAssetTypes();

} // namespace TarnModules::RateMe
