/*
 * Plays the rate-me flow as a coroutine and prints its progress. Run yields frames until the lobby
 * is loaded, then stops if the popup is no longer allowed, asks through TryShowPopupAsync if its
 * rule holds, or else calls ShowFlowAsync directly. Each of these paths ends with the milestone
 * counts.
 */
#include "Game/Frame/RateMeMode.h"

#include "Engine/Async/TaskScheduler.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Ships/LobbySceneController.h"
#include "TarnModules/RateMe/RateMe.h"

#include <fmt/format.h>

namespace Game
{
namespace
{

using TarnModules::RateMe::RateMe;
using TarnModules::RateMe::RateMeInstance;

// Bounds the wait: after 600 frames Run goes on even if the lobby is not open.
constexpr int LOBBY_WAIT_FRAMES = 600;

bool LobbyIsOpen()
{
    const Engine::Scene lobby =
        Engine::SceneManager::Instance().GetSceneByName(LobbySceneController::SCENE_NAME);
    return lobby.IsValid() && lobby.IsLoaded();
}

void PrintMilestones(std::ostream& out)
{
    RateMeInstance& module = RateMe::Instance();
    for (const std::string_view name :
         {RateMeInstance::GAME_INSTALLED_EVENT_NAME, RateMeInstance::REMIND_ME_LATER_REQUESTED_EVENT_NAME,
          RateMeInstance::DONT_SHOW_AGAIN_REQUESTED_EVENT_NAME, RateMeInstance::FEEDBACK_SENT_EVENT_NAME,
          RateMeInstance::SYSTEM_POPUP_SHOWN_EVENT_NAME})
        out << fmt::format("rate-me:   {}: {}\n", name, module.database().GetMetaData(name).registerCount());
}

} // namespace

const char* RateMeMode::FirstScene() noexcept
{
    return LobbySceneController::SCENE_NAME;
}

Engine::Task<> RateMeMode::Run(std::ostream& out)
{
    for (int frame = 0; frame < LOBBY_WAIT_FRAMES && !LobbyIsOpen(); ++frame)
        co_await Engine::NextFrame();
    RateMeInstance& module = RateMe::Instance();
    // Must come before canBeShown: the else branch shows the flow regardless of the rule, so it
    // would ask a player who had already answered for good.
    if (!module.DoWeStillAllowThePopupToBeShown())
    {
        out << "rate-me: no longer offered: the player already answered for good\n";
        PrintMilestones(out);
        co_return;
    }
    if (module.canBeShown())
    {
        out << "rate-me: the rule holds; asking now\n";
        co_await RateMe::TryShowPopupAsync();
    }
    else
    {
        out << "rate-me: the rule does not hold yet; showing the flow anyway for this run\n";
        co_await module.ShowFlowAsync();
    }
    out << "rate-me: the flow ended\n";
    PrintMilestones(out);
}

} // namespace Game
