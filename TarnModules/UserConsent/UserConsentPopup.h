#pragma once
// The component on a consent popup: its buttons call Close with the player's answer, and the
// consent that showed it waits until then.

#include "Engine/Async/Task.h"
#include "Engine/Core/Component.h"

#include <string_view>

namespace TarnModules::UserConsent
{

enum class EConsent : int
{
    DENY = 0,
    ACCEPT = 1,
    CANCEL = 2,
};
[[nodiscard]] std::string_view ConsentName(EConsent consent) noexcept; // "DENY", "ACCEPT", "CANCEL"

class AUserConsentPopup : public Engine::Component
{
public:
    EConsent consent = EConsent::CANCEL;

    [[nodiscard]] Engine::Task<void> WaitUntilClosed() const { return m_taskCompletion.GetTask(); }
    // Answers once; later presses are ignored.
    void Close(EConsent answer);
    [[nodiscard]] bool IsClosed() const noexcept { return m_taskCompletion.IsCompleted(); }

private:
    Engine::TaskCompletionSource<void> m_taskCompletion;
};

} // namespace TarnModules::UserConsent
