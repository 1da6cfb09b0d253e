#pragma once
// Shows the translation of one identifier in a text widget and follows every change of the
// language or of a variable the meaning uses. Put one beside a Text (or above it).

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "TarnModules/Localization/Translation.h"

#include <string>
#include <string_view>

namespace Engine
{
class Text;
}

namespace TarnModules::Localization
{

// Marks a text field that has no identifier yet; such a text is left as it is.
inline constexpr std::string_view NO_IDENTIFIER_TEXT = "NO_IDENTIFIER";

class LocalizedText final : public Engine::Component
{
public:
    // The widget it drives; when empty at Awake, the Text of this object, else of a child.
    Engine::Ref<Engine::Text> textWidget;

    [[nodiscard]] const std::string& identifier() const noexcept { return m_identifier; }
    void SetIdentifier(std::string identifier);
    // The widget's text ("" without a widget).
    [[nodiscard]] std::string text() const;
    void SetText(std::string text);
    [[nodiscard]] bool IsListening() const noexcept { return m_isListening; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartListening();
    void StopListening();
    void OnTranslationChanged(const std::string& text);
    void FindWidget();

    std::string m_identifier{NO_IDENTIFIER_TEXT};
    bool m_isListening = false;
    std::string m_listenedIdentifier; // the identifier m_listener is registered under
    Translation::ListenerId m_listener = 0;
};

} // namespace TarnModules::Localization
