/*
 * Checks that a button reads as held on each frame of a press but as newly pressed only on the
 * first, by letting a small component record both answers in its Update during three frames of
 * holding and one after the release.
 */
#include "Game/Presentation/ButtonExposed.h"

#include "tests/Engine/UI/UiTestSupport.h"

#include <vector>

using namespace Engine;

namespace
{

class ButtonExposedTest : public Testing::UiTest
{
};

TEST_F(ButtonExposedTest, PressedThisFrameIsTrueForExactlyOneFrame)
{
    struct Frame
    {
        bool pressed;
        bool thisFrame;
    };
    class Poller final : public Component
    {
    public:
        Ref<Game::ButtonExposed> button;
        std::vector<Frame> frames;
        void Update() override { frames.push_back({button->isPressed(), button->isPressedThisFrame()}); }
    };

    Canvas& canvas = MakeCanvas();
    auto& button = MakeTarget(canvas, {0, 0, 100, 100}).AddComponent<Game::ButtonExposed>();
    auto& poller = GameObject::Create("Poller").AddComponent<Poller>();
    poller.button = button;
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    RunFrames();
    // Drops what was recorded before the press, so that index 0 is the first frame with the
    // pointer down.
    poller.frames.clear();

    Press({50, 50});
    RunFrames(3);
    Release({50, 50});
    RunFrames();
    ASSERT_EQ(4u, poller.frames.size());
    EXPECT_TRUE(poller.frames[0].pressed && poller.frames[0].thisFrame);
    EXPECT_TRUE(poller.frames[1].pressed && !poller.frames[1].thisFrame);
    EXPECT_TRUE(poller.frames[2].pressed && !poller.frames[2].thisFrame);
    EXPECT_FALSE(poller.frames[3].pressed || poller.frames[3].thisFrame);
    EXPECT_EQ(1, clicks);
}

} // namespace
