#pragma once
// What the flow sees of an in-game popup: a task that completes when the popup closes, and
// the answer the close stored first (so the waiting flow always reads the answer of the
// close that ended its wait). The popup's view (a popup scene) calls the close operations
// from its buttons; a second close of a closed popup changes nothing.

#include "TarnModules/RuleSystem/TaskCompletionSource.h"

#include <string>
#include <string_view>

namespace TarnModules::RateMe
{

class InGamePopup
{
public:
    virtual ~InGamePopup() = default;

    // Completes when the popup is closed.
    [[nodiscard]] Engine::Task<> OpenAsync() const { return m_taskCompletion.task(); }
    [[nodiscard]] bool isClosed() const noexcept { return m_taskCompletion.isCompleted(); }
    void Close() { m_taskCompletion.SetCompleted(); }

protected:
    RuleSystem::TaskCompletionSource m_taskCompletion;
};

class RequestPopup final : public InGamePopup
{
public:
    enum class EResponse : int
    {
        POSITIVE = 0,        // leads to the store review
        NEGATIVE = 1,        // leads to the feedback popup
        REMIND_ME_LATER = 2, // ask again later
        DONT_SHOW_AGAIN = 3, // never ask again
    };

    [[nodiscard]] EResponse response() const noexcept { return m_response; }
    void Close(EResponse response);
    void CloseWithPositiveResponse() { Close(EResponse::POSITIVE); }
    void CloseWithNegativeResponse() { Close(EResponse::NEGATIVE); }
    void CloseWithRemindMeLaterResponse() { Close(EResponse::REMIND_ME_LATER); }
    void CloseWithDontShowAgainResponse() { Close(EResponse::DONT_SHOW_AGAIN); }

private:
    EResponse m_response = EResponse::REMIND_ME_LATER;
};

class FeedbackPopup final : public InGamePopup
{
public:
    enum class EResponse : int
    {
        RATE = 0,            // rate after all (the store review)
        SEND = 1,            // send the written feedback
        REMIND_ME_LATER = 2, // ask again later
    };

    [[nodiscard]] EResponse response() const noexcept { return m_response; }
    void Close(EResponse response);
    void CloseAndRateGame() { Close(EResponse::RATE); }
    void CloseAndSendFeedback() { Close(EResponse::SEND); }
    void CloseAndRemindMeLater() { Close(EResponse::REMIND_ME_LATER); }

    // The text of the popup's input field, kept up to date by the view.
    std::string m_text;
    // The written feedback without white space at either end.
    [[nodiscard]] std::string rant() const;

private:
    EResponse m_response = EResponse::REMIND_ME_LATER;
};

[[nodiscard]] std::string_view EnumName(RequestPopup::EResponse response) noexcept;
[[nodiscard]] std::string_view EnumName(FeedbackPopup::EResponse response) noexcept;

} // namespace TarnModules::RateMe
