/*
 * Binds Text widgets to localization identifiers. The binding itself is done in Localize; the
 * other two functions find the widgets and pass them to it.
 */
#include "Game/Presentation/LocalizedLabel.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/LocalizedText.h"

#include <string>
#include <vector>

namespace Game
{

TarnModules::Localization::LocalizedText& Localize(Engine::Text& text, std::string_view identifier)
{
    using TarnModules::Localization::LocalizedText;
    // A widget bound earlier keeps its component and just gets the new identifier, so repeated
    // calls do not stack components.
    LocalizedText* localized = text.GetComponent<LocalizedText>();
    if (!localized)
    {
        localized = &text.GetGameObject().AddComponent<LocalizedText>();
        localized->textWidget = &text;
    }
    localized->SetIdentifier(std::string(identifier));
    return *localized;
}

TarnModules::Localization::LocalizedText* LocalizeFirstText(Engine::GameObject& root,
                                                            std::string_view identifier)
{
    // A Text on the root itself wins over those in its children.
    Engine::Text* text = root.GetComponent<Engine::Text>();
    if (!text)
        text = root.GetComponentInChildren<Engine::Text>(true);
    return text ? &Localize(*text, identifier) : nullptr;
}

int LocalizeAllTexts(Engine::GameObject& root, std::string_view identifier)
{
    std::vector<Engine::Text*> texts;
    root.GetComponentsInChildren(texts, true);
    for (Engine::Text* text : texts)
        Localize(*text, identifier);
    // Counts the widgets found, including those already localized; 0 means there were none.
    return static_cast<int>(texts.size());
}

} // namespace Game
