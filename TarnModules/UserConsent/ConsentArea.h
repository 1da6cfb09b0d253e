#pragma once
// One consent of the player, stored as 1 or 0 under its preference key, with the popup that
// asks for it: the legal terms (not accepted until the player says so) and ad
// personalisation (allowed until the player says otherwise).

#include "Engine/Async/Task.h"
#include "Engine/Core/Object.h"
#include "TarnModules/UserConsent/UserConsentPopup.h"
#include "TarnModules/UserConsent/UserConsentSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine
{
class GameObject;
}

namespace TarnModules::UserConsent
{

class UserConsentTracker;

class AConsentArea
{
public:
    AConsentArea(const UserConsentSettings& settings, std::string popupTemplate, std::string logName,
                 std::string preferencesKey, int defaultConsent);
    virtual ~AConsentArea() = default;

    [[nodiscard]] bool Consent();
    void SetConsent(bool consent);
    void ResetConsent();

    // Shows the popup, waits for the answer, stores it (Cancel changes nothing) and gives it.
    [[nodiscard]] Engine::Task<EConsent> ShowPopupWithResult();
    [[nodiscard]] virtual Engine::Task<void> ShowPopupAsync() = 0;
    // The popup on its interface layer; null when a template is missing (logged).
    AUserConsentPopup* CreatePopup();
    // The popup shown now, if any.
    [[nodiscard]] AUserConsentPopup* OpenPopup() const { return m_openPopup.Get(); }

    std::vector<std::function<void()>> onOpen;
    std::vector<std::function<void()>> onClose;

    [[nodiscard]] const std::string& LogName() const noexcept { return m_logName; }
    [[nodiscard]] const std::string& PreferencesKey() const noexcept { return m_preferencesKey; }

protected:
    const UserConsentSettings* m_settings;

private:
    std::string m_popup;
    std::string m_logName;
    std::string m_preferencesKey;
    int m_defaultConsent;
    std::optional<bool> m_cachedConsent;
    Engine::Ref<Engine::GameObject> m_layer;
    Engine::Ref<AUserConsentPopup> m_openPopup;
};

class LegalTerms final : public AConsentArea
{
public:
    explicit LegalTerms(const UserConsentSettings& settings);
    // Asks once, only while the terms are not accepted.
    [[nodiscard]] Engine::Task<void> ShowPopupAsync() override;
};

class PersonalizedAds final : public AConsentArea
{
public:
    PersonalizedAds(const UserConsentSettings& settings, UserConsentTracker* tracker);
    // Always asks, reporting the popup shown and the button pressed.
    [[nodiscard]] Engine::Task<void> ShowPopupAsync() override;

private:
    UserConsentTracker* m_tracker;
};

} // namespace TarnModules::UserConsent
