#include "Game/Presentation/MouseFinger.h"

#include "tests/Engine/UI/UiTestSupport.h"

using namespace Engine;

namespace
{

class MouseFingerTest : public Testing::UiTest
{
};

TEST_F(MouseFingerTest, FingerIsHiddenWhileDraggingWithTheMouse)
{
    Canvas& canvas = MakeCanvas();
    GameObject& finger = MakeElement(canvas, {0, 0, 40, 40}, "Finger");
    MakeTarget(canvas, {0, 0, 800, 600}, "Sea");
    auto& mouseFinger = GameObject::Create("MouseFinger").AddComponent<Game::MouseFinger>();
    mouseFinger.SetFinger(finger.GetComponent<RectTransform>());
    EXPECT_FALSE(mouseFinger.showFinger());
    mouseFinger.setShowFinger(true);
    Press({100, 100}); // the primary button held
    RunFrames();
    EXPECT_TRUE(mouseFinger.showFinger());
    EXPECT_FALSE(finger.IsActiveSelf());
}

} // namespace
