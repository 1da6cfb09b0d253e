/*
 * Types into a text field and checks focus, editing, the character limit and the end-of-edit
 * event. The fixture makes one field with a label that shows its text, and its listener collects
 * each finished text in m_ended. A click gives the field focus, typed text and keys then change
 * it, and Return or a press elsewhere ends the edit. Each helper runs frames after its input, so a
 * test can check right away.
 */
#include "Engine/UI/InputField.h"

#include "Engine/UI/Font.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <SDL_keycode.h>

#include <string>
#include <vector>

using namespace Engine;

namespace
{

class InputFieldTest : public Testing::UiTest
{
protected:
    InputFieldTest()
    {
        Font::SetResourcesRoot(NAVAL_SOURCE_DIR "/resources");
        Canvas& canvas = MakeCanvas();
        GameObject& object = MakeElement(canvas, {100, 100, 300, 40}, "Name");
        object.AddComponent<Image>();
        m_field = &object.AddComponent<InputField>();
        m_label = &MakeElement(object, {0, 0, 300, 40}, "Label").AddComponent<Text>();
        m_field->SetTextComponent(m_label);
        m_field->onEndEdit.AddListener([this](const std::string& s) { m_ended.push_back(s); });
        RunFrames();
    }
    // The world outlives this fixture's fields: stop the listener writing into them.
    ~InputFieldTest() override { m_field->onEndEdit.RemoveAllListeners(); }
    void Type(const std::string& text)
    {
        // Text is pushed straight into the input system, whereas Key goes through the backend's
        // queue; typing therefore needs no key events.
        World().GetSystem<Input>().PushText({text});
        RunFrames();
    }
    void Key(int key)
    {
        // Only the key going down is queued, which is enough for the field to act.
        Backend().QueueKey({key, true});
        RunFrames();
    }
    void Click(Vector2 at)
    {
        Press(at);
        Release(at);
        RunFrames();
    }
    InputField* m_field;
    Text* m_label;
    std::vector<std::string> m_ended;
};

TEST_F(InputFieldTest, TypingOnlyWhileFocusedAndReturnEndsTheEdit)
{
    Type("ignored");
    EXPECT_EQ("", m_field->GetText());
    Click({150, 120});
    ASSERT_TRUE(m_field->IsFocused());
    Type("Cap");
    Type("tain");
    Key(SDLK_BACKSPACE);
    EXPECT_EQ("Captai", m_field->GetText());
    EXPECT_EQ("Captai", m_label->GetText());
    Key(SDLK_RETURN);
    EXPECT_FALSE(m_field->IsFocused());
    EXPECT_EQ(std::vector<std::string>{"Captai"}, m_ended);
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes)
{
    // The word has 5 characters in 6 bytes. A limit of 4 keeps four characters, which take 5
    // bytes.
    m_field->SetCharacterLimit(4);
    Click({150, 120});
    Type("h\xC3\xA9llo"); // "héllo"
    EXPECT_EQ("h\xC3\xA9ll", m_field->GetText());
    // Three steps leave one of the four characters; removing single bytes would have left half of
    // the accented letter behind.
    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE);
    EXPECT_EQ("h", m_field->GetText()); // the two-byte character went as one
}

TEST_F(InputFieldTest, PressElsewhereEndsTheEdit)
{
    Click({150, 120});
    Type("Nemo");
    // The point lies outside the field, which covers x 100 to 400 and y 100 to 140. The press
    // alone ends the edit, with no release needed.
    Press({600, 500});
    RunFrames();
    EXPECT_FALSE(m_field->IsFocused());
    EXPECT_EQ(std::vector<std::string>{"Nemo"}, m_ended);
}

} // namespace
