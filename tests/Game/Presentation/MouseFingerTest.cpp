/*
 * Plays mouse and touch drags against a finger image and checks when it is visible and where it
 * sits. Each case builds its own canvas and component, sets the two switches, then presses, moves
 * and releases the pointer, with frames run in between so that the component can react before the
 * image is looked at. The objects are destroyed at the end of a case, so no earlier finger answers
 * the next one's pointer.
 */
#include "Game/Presentation/MouseFinger.h"

#include "tests/Engine/UI/UiTestSupport.h"

using namespace Engine;

namespace
{

class MouseFingerTest : public Testing::UiTest
{
protected:
    // Hands the image back through `finger`. The component sits on an object outside the canvas,
    // so the two are destroyed separately.
    Game::MouseFinger& MakeFinger(GameObject*& finger)
    {
        Canvas& canvas = MakeCanvas();
        finger = &MakeElement(canvas, {0, 0, 40, 40}, "Finger");
        MakeTarget(canvas, {0, 0, 800, 600}, "Sea");
        auto& mouseFinger = GameObject::Create("MouseFinger").AddComponent<Game::MouseFinger>();
        mouseFinger.SetFinger(finger->GetComponent<RectTransform>());
        return mouseFinger;
    }
};

// The finger shows exactly while a drag is told and the mouse is held, and follows the mouse.
TEST_F(MouseFingerTest, TheFingerFollowsAHeldMouseWhileADragLasts)
{
    struct Case
    {
        const char* name;
        bool dragging;
        int pointer; // -1 the mouse, 0 a touch
        bool visibleWithMouse;
        bool shown;
    };
    const Case cases[] = {
        {"a mouse drag", true, -1, true, true},
        {"the mouse held without a drag", false, -1, true, false},
        {"a touch drag: the finger itself shows where", true, 0, true, false},
        {"switched off", true, -1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* finger = nullptr;
        Game::MouseFinger& mouseFinger = MakeFinger(finger);
        mouseFinger.SetVisibleWithMouse(c.visibleWithMouse);
        mouseFinger.setShowFinger(c.dragging);
        Press({100, 100}, c.pointer);
        RunFrames();
        MoveTo({220, 140}, c.pointer);
        RunFrames();
        EXPECT_EQ(c.shown, finger->IsActiveSelf());
        if (c.shown)
        {
            const auto* rect = finger->GetComponent<RectTransform>();
            // The pointer is in screen pixels and the anchored position in canvas units: at a
            // scale of 2, (220, 140) would be expected at (110, 70).
            const float scale = rect->ScaleFactor();
            EXPECT_NEAR(220.0f / scale, rect->AnchoredPosition().x, 0.01f);
            EXPECT_NEAR(140.0f / scale, rect->AnchoredPosition().y, 0.01f);
        }
        Release({220, 140}, c.pointer);
        RunFrames();
        EXPECT_FALSE(finger->IsActiveSelf()) << "hidden once the button is up";
        Engine::Destroy(mouseFinger.GetGameObject());
        // Destroying the root takes the canvas with both its elements.
        Engine::Destroy(finger->GetTransform().Root().GetGameObject());
        RunFrames();
    }
}

} // namespace
