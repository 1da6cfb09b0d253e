#pragma once
// A one-line text entry. A click focuses it; while focused it takes the frame's typed text
// (Input text events) up to the character limit, Backspace removes the last character, and
// Return, Escape or a press elsewhere ends the edit and raises onEndEdit with the text.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/PointerEvents.h"
#include "Engine/UI/UIEvent.h"

#include <string>

namespace Engine
{

class Text;

class InputField : public Component, public IPointerClickHandler
{
public:
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    [[nodiscard]] const std::string& GetText() const noexcept { return m_text; }
    // Cut to the character limit; raises onValueChanged when it changed.
    void SetText(std::string text);
    // In characters (code points); 0: no limit.
    [[nodiscard]] int CharacterLimit() const noexcept { return m_characterLimit; }
    void SetCharacterLimit(int limit);
    // The text that shows the content (optional).
    void SetTextComponent(Text* text);

    [[nodiscard]] bool IsFocused() const noexcept { return m_focused; }
    void Focus();
    void EndEdit();

    void OnPointerClick(const PointerEventData& eventData) override;
    void Update() override;
    void OnDisable() override;

private:
    void Refresh();

    std::string m_text;
    int m_characterLimit = 0;
    bool m_focused = false;
    uint64_t m_focusFrame = 0; // presses of the frame that focused it do not end the edit
    Ref<Text> m_textComponent;
};

} // namespace Engine
