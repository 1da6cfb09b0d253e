/*
 * Drives a button through simulated presses and releases, then checks its pressed state, its
 * image's tint and how often its click listeners ran. The fixture puts an Image and a Button on
 * one 100 by 100 element and counts clicks in m_clicks. Input calls are followed by RunFrames
 * before their effects are checked.
 */
#include "Engine/UI/Button.h"

#include "Engine/UI/Image.h"
#include "tests/Engine/UI/UiTestSupport.h"

using namespace Engine;

namespace
{

class ButtonTest : public Testing::UiTest
{
protected:
    ButtonTest()
    {
        Canvas& canvas = MakeCanvas();
        GameObject& object = MakeElement(canvas, {0, 0, 100, 100}, "Button");
        m_image = &object.AddComponent<Image>();
        m_button = &object.AddComponent<Button>();
        m_button->onClick.AddListener([this] { ++m_clicks; });
        RunFrames();
    }
    Image* m_image;
    Button* m_button;
    int m_clicks = 0;
};

TEST_F(ButtonTest, ClickRaisesOnClickAndPressTints)
{
    Press({50, 50});
    RunFrames();
    EXPECT_TRUE(m_button->IsPressed());
    EXPECT_EQ(m_button->pressedColor, m_image->Tint());
    EXPECT_EQ(Color::White(), m_image->GetColor()); // the tint leaves the colour alone
    Release({50, 50});
    RunFrames();
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(m_button->normalColor, m_image->Tint());
    EXPECT_EQ(1, m_clicks);

    // Released outside: no click.
    Press({50, 50});
    // The press began inside the element, but (300, 300) lies beyond its 100 by 100 rectangle, so
    // the count stays at 1.
    Release({300, 300});
    RunFrames();
    EXPECT_EQ(1, m_clicks);
}

TEST_F(ButtonTest, NotInteractableIgnoresPresses)
{
    m_button->SetInteractable(false);
    // Checked before another frame runs, so SetInteractable itself has to apply the disabled tint.
    EXPECT_EQ(m_button->disabledColor, m_image->Tint());
    Press({50, 50});
    RunFrames();
    EXPECT_FALSE(m_button->IsPressed());
    Release({50, 50});
    RunFrames();
    EXPECT_EQ(0, m_clicks);
}

TEST_F(ButtonTest, ThrowingListenerIsLoggedAndOthersStillRun)
{
    m_button->onClick.AddListener([] { throw std::runtime_error("listener broke"); });
    int after = 0;
    // Added after the throwing listener, so its count shows that the exception did not stop the
    // listeners behind it.
    const int id = m_button->onClick.AddListener([&] { ++after; });
    Press({50, 50});
    Release({50, 50});
    RunFrames();
    EXPECT_EQ(1, m_clicks);
    EXPECT_EQ(1, after);
    EXPECT_TRUE(m_log.Contains("listener broke"));
    m_button->onClick.RemoveListener(id);
    // Three listeners less the removed one: the fixture's counter and the throwing one remain.
    EXPECT_EQ(2u, m_button->onClick.ListenerCount());
}

} // namespace
