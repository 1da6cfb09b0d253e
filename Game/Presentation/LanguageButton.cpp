/*
 * Steps through the supported languages on click: Awake adds a listener to the Button on the same
 * object, and OnDestroy removes it by its stored id.
 */
#include "Game/Presentation/LanguageButton.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "TarnModules/Localization/Identifiers.h"
#include "TarnModules/Localization/Localization.h"

#include <algorithm>

namespace Game
{

using TarnModules::Localization::Localization;

void LanguageButton::Awake()
{
    if (auto* button = GetComponent<Engine::Button>())
        m_clickListener = button->onClick.AddListener([this] { SwitchToNextLanguage(); });
    LocalizeFirstText(GetGameObject(), TarnModules::Localization::Identifiers::QX_LANGUAGE_CURRENT);
}

void LanguageButton::OnDestroy()
{
    // The listener captures this component, so it must not stay on a button that outlives it.
    if (auto* button = GetComponent<Engine::Button>(); button && m_clickListener != 0)
        button->onClick.RemoveListener(m_clickListener);
    m_clickListener = 0;
}

void LanguageButton::SwitchToNextLanguage()
{
    const auto& languages = Localization::languages();
    if (languages.empty())
        return;
    // With three languages and the third current, current + 1 is the end, so the first follows.
    // The empty check above keeps the later dereference valid.
    const auto current = std::find(languages.begin(), languages.end(), Localization::language());
    // A debug language or "None" is not in the list: the first language comes next.
    const auto next =
        current == languages.end() || current + 1 == languages.end() ? languages.begin() : current + 1;
    Localization::SetLanguage((*next)->name);
}

} // namespace Game
