/*
 * Feeds pointer events to an input area and checks the gestures, press state and drag distances
 * that a component reading it during Update gets. Events queued before a frame are visible in that
 * frame's Update; gestures and per-frame movement are gone by the next one. A pointer that moves
 * more than 50 canvas units from where it went down makes a swipe, otherwise its release makes a
 * tap. The poller keeps one record per frame, so tests can name the exact frame in which something
 * happened.
 */
#include "Game/Presentation/InputArea.h"

#include "Engine/UI/EventSystem.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <vector>

using namespace Engine;
using Game::InputArea;
using Game::InputAreaGesture;

namespace
{

// What a reader polling the area during Update saw, frame by frame.
struct Seen
{
    InputAreaGesture gesture;
    bool pressedThisFrame;
    bool pressed;
    Vector2 delta;
    Vector2 full;
};

// Reads the area in Update, as game code would. The area must be assigned before the first frame,
// since Update uses it without a check.
class Poller final : public Component
{
public:
    Ref<InputArea> area;
    std::vector<Seen> frames;
    void Update() override
    {
        const InputArea& a = *area;
        frames.push_back({a.lastFrameGesture(), a.lastFrameIsPressed(), a.isPressed(), a.lastFrameDelta(),
                          a.fullJoystickDistance()});
    }
    // Drops the frames without a gesture but keeps repeats, so a gesture that lasted two frames
    // would appear twice and fail a comparison with a single entry.
    [[nodiscard]] std::vector<InputAreaGesture> Gestures() const
    {
        std::vector<InputAreaGesture> out;
        for (const Seen& s : frames)
            if (s.gesture != InputAreaGesture::None)
                out.push_back(s.gesture);
        return out;
    }
};

using Gestures = std::vector<InputAreaGesture>;

class InputAreaTest : public Testing::UiTest
{
protected:
    InputAreaTest()
    {
        m_canvas = &MakeCanvas();
        GameObject& object = MakeTarget(*m_canvas, {0, 0, 800, 600}, "InputArea");
        m_area = &object.AddComponent<InputArea>();
        m_poller = &GameObject::Create("Poller").AddComponent<Poller>();
        m_poller->area = m_area;
        RunFrames();
        // The start-up frame is thrown away, so that frames[0] is the first frame of the test.
        m_poller->frames.clear();
    }

    // Press, move in steps (one frame each), release.
    void Stroke(Vector2 from, std::initializer_list<Vector2> moves, int id = -1)
    {
        Press(from, id);
        RunFrames();
        for (Vector2 m : moves)
        {
            MoveTo(m, id);
            RunFrames();
        }
        // Releases at the last move, or at the starting point if there were none, so the release
        // adds no distance of its own.
        Release(moves.size() ? *(moves.end() - 1) : from, id);
        RunFrames();
    }

    Canvas* m_canvas;
    InputArea* m_area;
    Poller* m_poller;
};

TEST_F(InputAreaTest, RecogniseSwipeByDominantAxis)
{
    struct Case
    {
        Vector2 end;
        InputAreaGesture expected;
    };
    // The larger of the two offsets decides, and a tie goes to the vertical: (5, 5) is a swipe up
    // and (5, -5) one down.
    const Case cases[] = {
        {{10, 1}, InputAreaGesture::SwipeRight}, {{-10, 3}, InputAreaGesture::SwipeLeft},
        {{2, 10}, InputAreaGesture::SwipeUp},    {{-2, -10}, InputAreaGesture::SwipeDown},
        {{5, 5}, InputAreaGesture::SwipeUp},     {{5, -5}, InputAreaGesture::SwipeDown},
        {{-5, 5}, InputAreaGesture::SwipeUp},    {{-5, -5}, InputAreaGesture::SwipeDown},
    };
    const Vector2 start{100, 200};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, InputArea::RecogniseSwipe(start, start + c.end)) << c.end.x << "," << c.end.y;
}

TEST_F(InputAreaTest, ShortStrokeIsATapAndLongOneASwipeWithoutTap)
{
    Stroke({100, 100}, {{130, 100}, {149, 100}}); // 49 units
    EXPECT_EQ(Gestures{InputAreaGesture::Tap}, m_poller->Gestures());

    m_poller->frames.clear();
    Stroke({100, 100}, {{130, 100}, {151, 100}, {160, 100}}); // 51 units in the second drag frame
    ASSERT_EQ(Gestures{InputAreaGesture::SwipeRight}, m_poller->Gestures());
    // Frame 0 is the press and frame 1 the move to 130. Frame 2 reaches 151, 51 units from the
    // start, so the swipe is reported during the drag and not at the release.
    EXPECT_EQ(InputAreaGesture::SwipeRight, m_poller->frames[2].gesture); // the frame it crossed
    EXPECT_EQ(InputAreaGesture::None, m_poller->frames[3].gesture);
}

TEST_F(InputAreaTest, DistancesAreInCanvasUnits)
{
    // Two pixels now make one canvas unit, so the same pointer path counts half as far.
    m_canvas->SetScaleFactor(2.0f);
    Stroke({100, 100}, {{150, 100}, {200, 100}}); // 100 pixels = 50 units: not beyond the threshold
    EXPECT_EQ(Gestures{InputAreaGesture::Tap}, m_poller->Gestures());
    // Drag movement too: 50 pixels a frame is 25 units.
    EXPECT_EQ(Vector2(25, 0), m_poller->frames[1].delta);
    // The full distance adds up over the drag: 25 units in each of two frames.
    EXPECT_EQ(Vector2(50, 0), m_poller->frames[2].full);

    m_poller->frames.clear();
    Stroke({100, 100}, {{100, 50}, {100, -4}}); // 104 pixels down = 52 units
    EXPECT_EQ(Gestures{InputAreaGesture::SwipeDown}, m_poller->Gestures());
}

TEST_F(InputAreaTest, SwipeIsMeasuredFromTheDownPosition)
{
    // The drag begins 40 pixels up; the next 20 take the pointer 60 from where it went down.
    Stroke({100, 100}, {{100, 140}, {100, 160}});
    // Counted from the start of the drag, the stroke would be 20 units long and end as a tap.
    EXPECT_EQ(Gestures{InputAreaGesture::SwipeUp}, m_poller->Gestures());
}

TEST_F(InputAreaTest, PerFrameValuesLastOneFrameAndDragTotalsLastTheDrag)
{
    Press({100, 100});
    RunFrames();
    MoveTo({120, 100});
    RunFrames();
    // The pointer rests for a frame: the movement per frame must fall to zero while the drag's
    // total stays at 20.
    RunFrames(); // no movement this frame
    MoveTo({120, 130});
    RunFrames();
    Release({120, 130});
    RunFrames();
    RunFrames();
    const auto& f = m_poller->frames;
    ASSERT_EQ(6u, f.size());
    EXPECT_TRUE(f[0].pressedThisFrame);
    EXPECT_TRUE(f[0].pressed);
    EXPECT_FALSE(f[1].pressedThisFrame);
    EXPECT_EQ(Vector2(20, 0), f[1].delta);
    EXPECT_EQ(Vector2(0, 0), f[2].delta);
    EXPECT_EQ(Vector2(20, 0), f[2].full);
    EXPECT_TRUE(f[2].pressed);
    EXPECT_EQ(Vector2(0, 30), f[3].delta);
    EXPECT_EQ(Vector2(20, 30), f[3].full);
    EXPECT_FALSE(f[4].pressed);
    EXPECT_EQ(Vector2(0, 0), f[4].full); // the end of the drag clears it
    EXPECT_EQ(InputAreaGesture::None, f[5].gesture);
    // The last event stays readable after the release, with the pointer's final position.
    ASSERT_TRUE(m_area->lastEventData().has_value());
    EXPECT_EQ(Vector2(120, 130), m_area->lastEventData()->position);
}

TEST_F(InputAreaTest, PointersAreTrackedByIdAndCancelKeepsTheDownPosition)
{
    // Finger 0 goes down and is cancelled; finger 1 taps meanwhile.
    Press({100, 100}, 0);
    Press({400, 300}, 1);
    RunFrames();
    CancelPointer({100, 100}, 0);
    Release({410, 300}, 1);
    RunFrames();
    EXPECT_EQ(Gestures{InputAreaGesture::Tap}, m_poller->Gestures());
    // One pointer was cancelled and the other released, so no press is left over.
    EXPECT_FALSE(m_area->isPressed());

    // The cancelled finger's down position stays until it goes down again and is replaced:
    // a tap near the new position, 300 pixels from the old one.
    m_poller->frames.clear();
    Stroke({400, 100}, {{405, 100}}, 0);
    // Measured from the old position, the pointer would be 305 units away and the stroke would
    // count as a swipe to the right.
    EXPECT_EQ(Gestures{InputAreaGesture::Tap}, m_poller->Gestures());
}

TEST_F(InputAreaTest, CancelClearsThePressButKeepsTheRecord)
{
    Press({100, 100}, 2);
    RunFrames();
    CancelPointer({300, 300}, 2);
    RunFrames();
    EXPECT_FALSE(m_area->isPressed());
    ASSERT_TRUE(m_area->lastEventData().has_value());
    // The record still holds the press at (100, 100). The position of the cancel is not taken
    // over, and its distance makes no swipe.
    EXPECT_EQ(Vector2(100, 100), m_area->lastEventData()->position);
    EXPECT_TRUE(m_poller->Gestures().empty());
}

TEST_F(InputAreaTest, ForcedGestureLastsUntilTheEndOfTheFrame)
{
    // Set between frames, the gesture is seen by the next Update and cleared when that frame ends.
    m_area->ForceSetGesture(InputAreaGesture::SwipeLeft);
    RunFrames(2);
    ASSERT_EQ(2u, m_poller->frames.size());
    EXPECT_EQ(InputAreaGesture::SwipeLeft, m_poller->frames[0].gesture);
    EXPECT_EQ(InputAreaGesture::None, m_poller->frames[1].gesture);
}

TEST_F(InputAreaTest, WithoutCanvasItLogsAndOnlyTracksThePress)
{
    auto& lone = GameObject::Create("Lone").AddComponent<InputArea>();
    RunFrames();
    EXPECT_TRUE(m_log.Contains("The Joystick is not placed inside a canvas"));

    PointerEventData data;
    data.position = {10, 10};
    // The handlers are called directly because the object has no canvas through which events could
    // reach it.
    lone.OnPointerDown(data);
    EXPECT_TRUE(lone.isPressed());
    EXPECT_TRUE(lone.lastFrameIsPressed());
    data.position = {200, 10};
    data.delta = {190, 0};
    lone.OnBeginDrag(data);
    lone.OnDrag(data);
    // A drag of 190 would be far beyond the swipe threshold, but without a canvas no distance or
    // gesture is worked out.
    EXPECT_EQ(Vector2(0, 0), lone.lastFrameDelta());
    EXPECT_EQ(InputAreaGesture::None, lone.lastFrameGesture());
    // Back within 2 units of the press, which inside a canvas would be a tap; here the release
    // just ends the press.
    data.position = {12, 10};
    lone.OnPointerUp(data);
    EXPECT_FALSE(lone.isPressed());
    EXPECT_EQ(InputAreaGesture::None, lone.lastFrameGesture());
}

} // namespace
