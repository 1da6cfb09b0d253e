/*
 * Edits one line of UTF-8 text from the frame's input while the field has focus. Update gathers
 * typed text and key presses into a copy and hands it to SetText, which applies the limit, updates
 * the shown text and raises onValueChanged. Focus ends the edit of other fields in the world
 * first, and EndEdit raises onEndEdit once per edit.
 */
#include "Engine/UI/InputField.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Input.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

#include <SDL_keycode.h>

#include <vector>

namespace Engine
{
namespace
{

// Byte length of the first `count` code points (the whole text when it has fewer).
size_t PrefixBytes(const std::string& s, size_t count)
{
    // Bytes of the form 10xxxxxx continue a character, so a cut never splits one: in "aé" (3
    // bytes) a count of 1 gives 1 and a count of 2 gives 3.
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < count; ++n)
    {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

size_t CodePointCount(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

} // namespace

void InputField::SetText(std::string text)
{
    // Cut before comparing, so typing into a full field changes nothing and raises no event.
    if (m_characterLimit > 0)
        text.resize(PrefixBytes(text, static_cast<size_t>(m_characterLimit)));
    if (text == m_text)
        return;
    m_text = std::move(text);
    Refresh();
    onValueChanged.Invoke(m_text);
}

void InputField::SetCharacterLimit(int limit)
{
    m_characterLimit = limit < 0 ? 0 : limit;
    // Setting the current text again cuts it to the new limit.
    SetText(m_text);
}

void InputField::SetTextComponent(Text* text)
{
    m_textComponent = text;
    Refresh();
}

void InputField::Refresh()
{
    if (Text* text = m_textComponent.Get())
        text->SetText(m_text);
}

void InputField::Focus()
{
    if (m_focused)
        return;
    // One field at a time takes the keyboard.
    std::vector<InputField*> fields;
    GetGameObject().GetWorld().FindObjectsOfType(fields);
    for (InputField* other : fields)
        if (other != this)
            other->EndEdit();
    m_focused = true;
    m_focusFrame = GetGameObject().GetWorld().GetTime().frameCount;
}

void InputField::EndEdit()
{
    if (!m_focused)
        return;
    // Cleared before the event, so a handler that calls EndEdit again returns at once.
    m_focused = false;
    onEndEdit.Invoke(m_text);
}

void InputField::OnPointerClick(const PointerEventData&)
{
    Focus();
}

void InputField::OnDisable()
{
    EndEdit();
}

void InputField::Update()
{
    if (!m_focused)
        return;
    const Input* input = GetGameObject().GetWorld().FindSystem<Input>();
    if (!input)
        return;
    const uint64_t frame = GetGameObject().GetWorld().GetTime().frameCount;
    if (frame != m_focusFrame)
        if (const RectTransform* rect = GetComponent<RectTransform>())
            for (const PointerEvent& e : input->PointerEvents())
                if (e.phase == PointerPhase::Down && !rect->ContainsScreenPoint(e.position))
                {
                    // Leaves before the typed text is read, so text from this same frame is not
                    // added.
                    EndEdit();
                    return;
                }
    std::string text = m_text;
    for (const TextInputEvent& e : input->TextEvents())
        text += e.text;
    for (const KeyEvent& key : input->KeyEvents())
    {
        if (!key.down)
            continue;
        if (key.key == SDLK_BACKSPACE && !text.empty())
            text.resize(PrefixBytes(text, CodePointCount(text) - 1));
        else if (key.key == SDLK_RETURN || key.key == SDLK_KP_ENTER || key.key == SDLK_ESCAPE)
        {
            // Stored first, so that onEndEdit carries what was typed in this frame.
            SetText(std::move(text));
            EndEdit();
            return;
        }
    }
    SetText(std::move(text));
}

} // namespace Engine
