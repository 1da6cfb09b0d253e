/*
 * Keeps one yes-or-no consent in the stored preferences, with a copy in memory, and runs the popup
 * that asks for it. ShowPopupWithResult creates the popup, waits for it to close, stores an accept
 * or deny, destroys the layer and then tells the close subscribers. The two concrete areas differ
 * in their default and in when they ask: one only while consent is missing, the other at each
 * call, with reports to a tracker when it has one.
 */
#include "TarnModules/UserConsent/ConsentArea.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Templates.h"
#include "TarnModules/UserConsent/UserConsentLog.h"
#include "TarnModules/UserConsent/UserConsentTracker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace TarnModules::UserConsent
{

// The settings are kept by pointer and read again in CreatePopup, so they must outlive this
// object.
AConsentArea::AConsentArea(const UserConsentSettings& settings, std::string popupTemplate,
                           std::string logName, std::string preferencesKey, int defaultConsent)
    : m_settings(&settings), m_popup(std::move(popupTemplate)), m_logName(std::move(logName)),
      m_preferencesKey(std::move(preferencesKey)), m_defaultConsent(defaultConsent)
{
}

bool AConsentArea::Consent()
{
    // Only a stored 1 counts as consent. The result is cached, so a later write to the key made
    // outside this object goes unnoticed.
    if (!m_cachedConsent)
        m_cachedConsent = Engine::PlayerPrefs::GetInt(m_preferencesKey, m_defaultConsent) == 1;
    return *m_cachedConsent;
}

void AConsentArea::SetConsent(bool consent)
{
    Engine::PlayerPrefs::SetInt(m_preferencesKey, consent ? 1 : 0);
    m_cachedConsent = consent;
}

void AConsentArea::ResetConsent()
{
    Engine::PlayerPrefs::SetInt(m_preferencesKey, m_defaultConsent);
    m_cachedConsent = m_defaultConsent == 1;
}

AUserConsentPopup* AConsentArea::CreatePopup()
{
    LogInfo(m_logName + " shown");
    // These run before the templates are checked, so subscribers hear of an opening even when null
    // is returned below.
    for (const auto& callback : onOpen)
        callback();
    const Engine::Template layerTemplate = Engine::Templates::Load(m_settings->m_popupLayer);
    const Engine::Template popupTemplate = Engine::Templates::Load(m_popup);
    if (!layerTemplate || !popupTemplate)
    {
        LogError("The popup templates \"" + m_settings->m_popupLayer + "\" and \"" + m_popup +
                 "\" are not both registered");
        return nullptr;
    }
    Engine::GameObject& layer = Engine::Instantiate(layerTemplate);
    Engine::GameObject& popupObject = Engine::Instantiate(popupTemplate, &layer.GetTransform());
    auto* popup = popupObject.GetComponent<AUserConsentPopup>();
    if (!popup)
        popup = popupObject.GetComponentInChildren<AUserConsentPopup>();
    if (!popup)
    {
        LogError("The popup template \"" + m_popup + "\" has no consent popup component");
        // The popup was created under this layer, so the layer is what gets destroyed, as at a
        // normal close.
        Engine::Destroy(layer);
        return nullptr;
    }
    m_layer = Engine::Ref<Engine::GameObject>(&layer);
    m_openPopup = Engine::Ref<AUserConsentPopup>(popup);
    return popup;
}

Engine::Task<EConsent> AConsentArea::ShowPopupWithResult()
{
    AUserConsentPopup* created = CreatePopup();
    EConsent answer = EConsent::CANCEL;
    if (created)
    {
        // The popup may be destroyed during the wait, so it is reached through a reference that
        // can be tested afterwards. If it is gone, the answer stays CANCEL and the stored consent
        // is unchanged.
        const Engine::Ref<AUserConsentPopup> popup(created);
        co_await created->WaitUntilClosed();
        if (popup)
            answer = popup->consent;
    }
    if (answer == EConsent::DENY)
        SetConsent(false);
    else if (answer == EConsent::ACCEPT)
        SetConsent(true);
    LogInfo(fmt::format("{0} button pressed: {1}", m_logName, ConsentName(answer)));
    if (Engine::GameObject* layer = m_layer.Get())
        Engine::Destroy(*layer);
    m_layer = nullptr;
    m_openPopup = nullptr;
    for (const auto& callback : onClose)
        callback();
    co_return answer;
}

LegalTerms::LegalTerms(const UserConsentSettings& settings)
    : AConsentArea(settings, settings.m_legalTermsPopup, "Legal Terms", "TOS_AND_PP_1_ACCEPTED", 0)
{
}

Engine::Task<void> LegalTerms::ShowPopupAsync()
{
    // A deny or cancel leaves this false, so the next call asks again.
    if (Consent())
        co_return;
    (void)co_await ShowPopupWithResult();
}

PersonalizedAds::PersonalizedAds(const UserConsentSettings& settings, UserConsentTracker* tracker)
    : AConsentArea(settings, settings.m_personalizedAdsPopup, "Personalized Ads", "ALLOW_PERSONALIZED_ADS_1",
                   1),
      m_tracker(tracker)
{
}

Engine::Task<void> PersonalizedAds::ShowPopupAsync()
{
    if (m_tracker)
        m_tracker->TrackPopupShown("personalized_ads", 0);
    const EConsent answer = co_await ShowPopupWithResult();
    std::string button(ConsentName(answer));
    // The tracker gets the button name in lower case. The unsigned char parameter matters because
    // std::tolower is undefined for negative values other than EOF.
    std::transform(button.begin(), button.end(), button.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (m_tracker)
        m_tracker->TrackPopupClicked("personalized_ads", 0, button);
}

} // namespace TarnModules::UserConsent
