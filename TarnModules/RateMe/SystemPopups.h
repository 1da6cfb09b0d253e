#pragma once
// The store's review, as the flow asks for it. AndroidSystemPopup drives a store review
// service (a ticket request, then the launch); FakeSystemPopup stands for it where there is
// no store (a desktop): an in-game popup that looks like the store's review sheet.

#include "Engine/Async/Task.h"

#include <memory>
#include <optional>
#include <string>

namespace TarnModules::RateMe
{

class ASystemPopup
{
public:
    virtual ~ASystemPopup() = default;
    // True when the popup was shown (for the store: launched without error; it does not say
    // whether the player rated).
    [[nodiscard]] virtual Engine::Task<bool> OpenAsync() = 0;
};

// The store's in-app review service, behind the two calls the popup makes.
class IReviewManager
{
public:
    struct ReviewInfo
    {
        std::string ticket;
    };
    struct RequestResult
    {
        bool error = false;
        std::optional<ReviewInfo> info;
    };

    virtual ~IReviewManager() = default;
    [[nodiscard]] virtual Engine::Task<RequestResult> RequestReviewFlow() = 0;
    // True when the launch reported an error.
    [[nodiscard]] virtual Engine::Task<bool> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class AndroidSystemPopup final : public ASystemPopup
{
public:
    explicit AndroidSystemPopup(std::shared_ptr<IReviewManager> reviewManager)
        : m_reviewManager(std::move(reviewManager))
    {
    }
    // Never fails: errors are logged and answer false.
    [[nodiscard]] Engine::Task<bool> OpenAsync() override;

private:
    [[nodiscard]] Engine::Task<std::optional<IReviewManager::ReviewInfo>> RequestReviewFlow();
    [[nodiscard]] Engine::Task<bool>
    LaunchReviewFlow(std::optional<IReviewManager::ReviewInfo> playReviewInfo);

    std::shared_ptr<IReviewManager> m_reviewManager;
};

class FakeSystemPopup final : public ASystemPopup
{
public:
    // `popupTemplate`: the scene of the substitute popup.
    explicit FakeSystemPopup(std::string popupTemplate) : m_template(std::move(popupTemplate)) {}
    // Opens the popup, waits until it is closed, answers true.
    [[nodiscard]] Engine::Task<bool> OpenAsync() override;

private:
    std::string m_template;
};

} // namespace TarnModules::RateMe
