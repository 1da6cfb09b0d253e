/*
 * Checks that a button's click, and nothing less than a full click, plays its sound through the
 * audio manager. The tests send pointer presses and releases to a button on a canvas, then ask the
 * manager for its one instance of the sound and whether it is playing. They also take away the
 * button, the audio service or the sound component in turn.
 */
#include "Game/Presentation/ButtonOnClickSound.h"

#include "Engine/UI/Button.h"
#include "tests/Game/Presentation/AudioFixture.h"

using namespace Engine;

namespace Testing
{
namespace
{

class ButtonOnClickSoundTest : public AudioTest
{
protected:
    // A 100 x 100 button at the canvas origin that clicks "Sounds/ButtonClick".
    GameObject& ClickingButton()
    {
        Canvas& canvas = MakeCanvas();
        GameObject& object = MakeTarget(canvas, {0, 0, 100, 100}, "Button");
        object.AddComponent<Button>();
        object.AddComponent<Game::ButtonOnClickSound>().SetSoundTemplate(
            Templates::Load("Sounds/ButtonClick"));
        RunFrames();
        return object;
    }
    void Click(Vector2 down, Vector2 up)
    {
        Press(down);
        RunFrames();
        Release(up);
        RunFrames();
    }
};

TEST_F(ButtonOnClickSoundTest, OnlyAClickPlaysTheSound)
{
    struct Case
    {
        const char* name;
        Vector2 down;
        Vector2 up;
        bool interactable;
        bool plays;
    };
    const Case cases[] = {
        {"click", {50, 50}, {60, 40}, true, true},
        {"released outside", {50, 50}, {300, 300}, true, false},
        {"pressed outside", {300, 300}, {50, 50}, true, false},
        {"not interactable", {50, 50}, {50, 50}, false, false},
    };
    for (const Case& c : cases)
    {
        GameObject& button = ClickingButton();
        button.GetComponent<Button>()->SetInteractable(c.interactable);
        Click(c.down, c.up);
        EXPECT_EQ(IsPlaying("ButtonClick"), c.plays) << c.name;
        // The manager keeps its instance from case to case, so a sound still playing would look
        // like a click in the next one.
        Audio().StopSoundTemplate(Templates::Load("Sounds/ButtonClick"));
        DestroyImmediate(button);
    }
}

TEST_F(ButtonOnClickSoundTest, ASecondClickRestartsTheOneInstance)
{
    ClickingButton();
    Click({50, 50}, {50, 50});
    AudioSource* first = Instance("ButtonClick");
    ASSERT_NE(first, nullptr);
    // One frame of play: the sound starts on the release. Starting on the press would give 0.04 s.
    EXPECT_NEAR(first->PlayTime(), 0.02f, 1e-4f);
    // The clip lasts 0.05 s: without a restart it would have ended by the second release.
    Click({50, 50}, {50, 50});
    EXPECT_EQ(Instance("ButtonClick"), first);
    EXPECT_EQ(Audio().CachedSoundCount(), 1);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_NEAR(first->PlayTime(), 0.02f, 1e-4f);
}

TEST_F(ButtonOnClickSoundTest, WithoutButtonOrServiceNothingBreaks)
{
    Canvas& canvas = MakeCanvas();
    MakeTarget(canvas, {0, 0, 100, 100}, "Bare").AddComponent<Game::ButtonOnClickSound>();
    EXPECT_TRUE(m_log.Contains("has no button beside it"));

    ClickingButton();
    // Takes away only the registered service. The fixture still holds the manager, so Instance can
    // show that nothing was played.
    Game::Services::Set<Game::IAudioManager>(nullptr);
    Click({50, 50}, {50, 50});
    EXPECT_EQ(Instance("ButtonClick"), nullptr);
}

TEST_F(ButtonOnClickSoundTest, ARemovedSoundLeavesTheButtonWorking)
{
    GameObject& object = ClickingButton();
    int clicks = 0;
    object.GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    DestroyImmediate(*object.GetComponent<Game::ButtonOnClickSound>());
    Click({50, 50}, {50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Instance("ButtonClick"), nullptr);
    // Only the test's own listener is left, so the sound component took its listener off when it
    // was destroyed.
    EXPECT_EQ(object.GetComponent<Button>()->onClick.ListenerCount(), 1u);
}

} // namespace
} // namespace Testing
