/*
 * Ties a text widget to the translation of one identifier. Awake picks the widget, enabling
 * registers a listener, and disabling or destroying removes it. The listener writes the text it
 * receives into the widget. The identifier used for registering is kept apart from the current
 * one, so removal goes to the right translation.
 */
#include "TarnModules/Localization/LocalizedText.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/LocalizationLog.h"

namespace TarnModules::Localization
{

void LocalizedText::SetIdentifier(std::string identifier)
{
    StopListening();
    m_identifier = std::move(identifier);
    // While the component is inactive the identifier is only stored; OnEnable registers it later.
    if (IsActiveAndEnabled())
        StartListening();
}

std::string LocalizedText::text() const
{
    const Engine::Text* widget = textWidget.Get();
    return widget ? widget->GetText() : std::string();
}

void LocalizedText::SetText(std::string text)
{
    if (Engine::Text* widget = textWidget.Get())
        widget->SetText(std::move(text));
}

void LocalizedText::Awake()
{
    FindWidget();
}

void LocalizedText::OnEnable()
{
    StartListening();
}

void LocalizedText::OnDisable()
{
    StopListening();
}

void LocalizedText::OnDestroy()
{
    // Does nothing if OnDisable has already stopped the listening. The callback captures `this`,
    // so it must not outlive the component.
    StopListening();
}

void LocalizedText::FindWidget()
{
    if (textWidget)
        return;
    if (Engine::Text* own = GetComponent<Engine::Text>())
        textWidget = own;
    else if (Engine::Text* child = GetComponentInChildren<Engine::Text>(true))
        textWidget = child;
}

void LocalizedText::StartListening()
{
    if (m_isListening || m_identifier.empty() || m_identifier == NO_IDENTIFIER_TEXT)
        return;
    // Set before registering, because a translation calls a new listener before it returns the id.
    m_isListening = true;
    m_listenedIdentifier = m_identifier;
    m_listener = Localization::StartListeningForChanges(m_identifier, [this](const std::string& text)
                                                        { OnTranslationChanged(text); });
}

void LocalizedText::StopListening()
{
    if (!m_isListening)
        return;
    m_isListening = false;
    Localization::StopListeningForChanges(m_listenedIdentifier, m_listener);
}

void LocalizedText::OnTranslationChanged(const std::string& text)
{
    SetText(text);
    // An identifier without a translation comes back as its own text, so equality means none was
    // found. With "IDENTIFIERS" as the language that equality is expected and not logged.
    if (text != m_identifier || Localization::language()->name == "IDENTIFIERS")
        return;
    const Engine::GameObject& object = GetGameObject();
    LocalizationLog::Error("No translation found for identifier \"" + m_identifier +
                           "\"\nError found at: " + "LocalizedText on \"" + object.Name() + "\" in scene \"" +
                           Engine::Scene{object.SceneId()}.Name() + "\"");
}

} // namespace TarnModules::Localization
