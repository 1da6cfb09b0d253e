/*
 * Shows the store's review sheet, or an in-game substitute for it. The Android path awaits a
 * ticket request and then a launch, with an empty optional carrying a failed request into the
 * second step. Both steps turn exceptions into a log entry and a plain result, so OpenAsync only
 * passes values along.
 */
#include "TarnModules/RateMe/SystemPopups.h"

#include "Engine/Async/TaskScheduler.h"
#include "GameModules/Scenes/Scenes.h"
#include "TarnModules/RateMe/RateMeDebug.h"
#include "TarnModules/RateMe/RateMePopups.h"

namespace TarnModules::RateMe
{

Engine::Task<bool> AndroidSystemPopup::OpenAsync()
{
    std::optional<IReviewManager::ReviewInfo> ticket = co_await RequestReviewFlow();
    co_return co_await LaunchReviewFlow(std::move(ticket));
}

Engine::Task<std::optional<IReviewManager::ReviewInfo>> AndroidSystemPopup::RequestReviewFlow()
{
    try
    {
        // The coroutine reaches m_reviewManager through `this`, so the popup must outlive the
        // task.
        const IReviewManager::RequestResult request = co_await m_reviewManager->RequestReviewFlow();
        if (request.error)
        {
            RateMeDebug::LogWarning("There was an error REQUESTING the review flow");
            co_return std::nullopt;
        }
        // The info can be empty without an error; LaunchReviewFlow then answers false and logs
        // nothing.
        co_return request.info;
    }
    catch (...)
    {
        RateMeDebug::LogException(std::current_exception());
    }
    co_return std::nullopt;
}

Engine::Task<bool>
AndroidSystemPopup::LaunchReviewFlow(std::optional<IReviewManager::ReviewInfo> playReviewInfo)
{
    if (!playReviewInfo)
        co_return false;
    try
    {
        // The service answers true for an error, the reverse of this method's own result.
        const bool failed = co_await m_reviewManager->LaunchReviewFlow(*playReviewInfo);
        if (failed)
        {
            RateMeDebug::LogWarning("There was an error LAUNCHING the review flow");
            co_return false;
        }
        co_return true;
    }
    catch (...)
    {
        RateMeDebug::LogException(std::current_exception());
    }
    co_return false;
}

Engine::Task<bool> FakeSystemPopup::OpenAsync()
{
    auto settings = std::make_shared<StoreReviewPopupSettings>();
    // A separate reference keeps this popup alive across the wait, even if the settings' member
    // changes.
    const std::shared_ptr<InGamePopup> popup = settings->popup;
    Game::Scenes::OpenPopup<StoreReviewPopupController, StoreReviewPopupSettings>(settings, m_template);
    co_await popup->OpenAsync();
    co_await Engine::NextFrame(); // the popup's scene unloads
    co_return true;
}

} // namespace TarnModules::RateMe
