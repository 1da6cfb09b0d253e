/*
 * Names the consent values and closes a popup with the player's answer.
 */
#include "TarnModules/UserConsent/UserConsentPopup.h"

namespace TarnModules::UserConsent
{

std::string_view ConsentName(EConsent consent) noexcept
{
    switch (consent)
    {
    case EConsent::DENY:
        return "DENY";
    case EConsent::ACCEPT:
        return "ACCEPT";
    case EConsent::CANCEL:
        return "CANCEL";
    }
    return "CANCEL";
}

void AUserConsentPopup::Close(EConsent answer)
{
    if (m_taskCompletion.IsCompleted())
        return;
    // Stored before the task completes, so that whoever waited on it reads the final answer.
    consent = answer;
    m_taskCompletion.SetResult();
}

} // namespace TarnModules::UserConsent
