/*
 * Drives a drop-down with simulated clicks and with its setters, then compares the value, the
 * caption and the change notifications. The fixture builds one drop-down with three options on a
 * fresh canvas, and its listener appends each reported value to m_changes, which both tests read.
 * Click runs frames after the press and release, so the checks after it see the settled state.
 */
#include "Engine/UI/Dropdown.h"

#include "Engine/UI/Font.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <vector>

using namespace Engine;

namespace
{

class DropdownTest : public Testing::UiTest
{
protected:
    DropdownTest()
    {
        Font::SetResourcesRoot(NAVAL_SOURCE_DIR "/resources");
        Canvas& canvas = MakeCanvas();
        GameObject& object = MakeElement(canvas, {100, 400, 200, 30}, "Dropdown");
        object.AddComponent<Image>();
        m_dropdown = &object.AddComponent<Dropdown>();
        m_caption = &MakeElement(object, {0, 0, 200, 30}, "Caption").AddComponent<Text>();
        m_dropdown->SetCaptionText(m_caption);
        // Values are indexes into this list: Easy is 0, Normal 1 and Hard 2.
        m_dropdown->SetOptions({"Easy", "Normal", "Hard"});
        m_dropdown->onValueChanged.AddListener([this](int v) { m_changes.push_back(v); });
        RunFrames();
    }
    void Click(Vector2 at)
    {
        Press(at);
        Release(at);
        RunFrames();
    }
    Dropdown* m_dropdown;
    Text* m_caption;
    std::vector<int> m_changes;
};

TEST_F(DropdownTest, ChoosingAnOptionFromTheOpenList)
{
    EXPECT_EQ("Easy", m_caption->GetText());
    Click({150, 415});
    ASSERT_TRUE(m_dropdown->IsExpanded());
    // The list hangs under the drop-down: items of 30 units from y = 400 down.
    Click({150, 325}); // the third item, "Hard"
    EXPECT_FALSE(m_dropdown->IsExpanded());
    // The bands are 400 to 370, 370 to 340 and 340 to 310, so y = 325 falls in index 2.
    EXPECT_EQ(2, m_dropdown->Value());
    EXPECT_EQ("Hard", m_caption->GetText());
    EXPECT_EQ(std::vector<int>{2}, m_changes);

    // Choosing the same value again raises nothing; a second click closes the list.
    Click({150, 415});
    Click({150, 325});
    EXPECT_EQ(std::vector<int>{2}, m_changes);
    Click({150, 415});
    Click({150, 415});
    EXPECT_FALSE(m_dropdown->IsExpanded());
}

TEST_F(DropdownTest, ValueIsClampedToTheOptions)
{
    m_dropdown->SetValue(7);
    EXPECT_EQ(2, m_dropdown->Value());
    // Clamps to 0 silently, which is why m_changes still holds just the 2 from the call before.
    m_dropdown->SetValueWithoutNotify(-3);
    EXPECT_EQ(0, m_dropdown->Value());
    EXPECT_EQ(std::vector<int>{2}, m_changes);
    m_dropdown->SetValue(2);
    // Index 2 no longer exists in a list of one, so the value drops to 0 and the caption must
    // follow.
    m_dropdown->SetOptions({"Only"});
    EXPECT_EQ(0, m_dropdown->Value());
    EXPECT_EQ("Only", m_caption->GetText());
}

} // namespace
