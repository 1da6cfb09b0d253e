/*
 * Feeds presses, moves, releases and cancels to the event system and checks which element hears of
 * them, in what order and with what data. Input is sent first and then RunFrames lets the system
 * deliver it, so the checks always come after a frame. A Recorder placed on an element stores a
 * copy of each event, and tests compare the sequence of names before looking at single entries.
 * The cases move from choosing a target, through clicks, drags and cancels, to several pointers at
 * once, destroyed targets and handlers that throw.
 */
#include "Engine/UI/EventSystem.h"

#include "tests/Engine/UI/UiTestSupport.h"

#include <string>
#include <vector>

using namespace Engine;

namespace
{

struct Received
{
    std::string what;
    // Held by value, so each entry keeps the position, delta and flags as they were at its own
    // callback.
    PointerEventData data;
};

// Records every pointer callback it gets, in order.
class Recorder final : public Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler,
                       public IPointerCancelHandler
{
public:
    std::vector<Received> events;

    void OnPointerDown(const PointerEventData& d) override { events.push_back({"down", d}); }
    void OnPointerUp(const PointerEventData& d) override { events.push_back({"up", d}); }
    void OnPointerClick(const PointerEventData& d) override { events.push_back({"click", d}); }
    void OnBeginDrag(const PointerEventData& d) override { events.push_back({"begin", d}); }
    void OnDrag(const PointerEventData& d) override { events.push_back({"drag", d}); }
    void OnEndDrag(const PointerEventData& d) override { events.push_back({"end", d}); }
    void OnPointerCancel(const PointerEventData& d) override { events.push_back({"cancel", d}); }

    // Reduces the record to its callback names, so that a whole sequence can be compared in one
    // expectation.
    [[nodiscard]] std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : events)
            names.push_back(e.what);
        return names;
    }
};

using Names = std::vector<std::string>;

class EventSystemTest : public Testing::UiTest
{
protected:
    // The parent may be a canvas or another element. The recorder sits on the same object as the
    // target graphic, so a hit on the graphic finds its handlers without climbing to a parent.
    template <class Parent> Recorder& MakeRecorder(Parent& parent, Rect rect, std::string name = "Target")
    {
        GameObject& object = MakeTarget(parent, rect, std::move(name));
        return object.AddComponent<Recorder>();
    }
};

TEST_F(EventSystemTest, TopmostElementIsChosen)
{
    Canvas& low = MakeCanvas(0, "Low");
    Recorder& first = MakeRecorder(low, {0, 0, 200, 200}, "First");
    Recorder& second = MakeRecorder(low, {100, 100, 200, 200}, "Second"); // later sibling: on top
    Canvas& high = MakeCanvas(5, "High");
    Recorder& overlay = MakeRecorder(high, {250, 250, 100, 100}, "Overlay");
    // Created last but sorted below everything.
    Canvas& under = MakeCanvas(-1, "Under");
    Recorder& background = MakeRecorder(under, {0, 0, 800, 600}, "Background");
    RunFrames();

    struct Case
    {
        Vector2 at;
        Recorder* expected;
    };
    // Most points lie in more than one rectangle. (150, 150) and (199, 120) are in both First and
    // Second, where the later sibling wins; (280, 280) and (260, 290) are in Second and Overlay,
    // where the higher canvas order wins. (700, 500) is covered by Background alone.
    const Case cases[] = {
        {{50, 50}, &first},     {{150, 150}, &second},     {{280, 280}, &overlay},
        {{260, 290}, &overlay}, {{700, 500}, &background}, {{199, 120}, &second},
    };
    for (const Case& c : cases)
    {
        // Without this the events of the previous point would be counted again in the next
        // comparison.
        for (Recorder* r : {&first, &second, &overlay, &background})
            r->events.clear();
        Press(c.at);
        Release(c.at);
        RunFrames();
        EXPECT_EQ((Names{"down", "up", "click"}), c.expected->Names()) << c.at.x << "," << c.at.y;
        for (Recorder* r : {&first, &second, &overlay, &background})
        {
            // One click must reach exactly one recorder, so the other three have to stay empty.
            if (r != c.expected)
            {
                EXPECT_TRUE(r->events.empty())
                    << r->GetGameObject().Name() << " at " << c.at.x << "," << c.at.y;
            }
        }
    }
}

TEST_F(EventSystemTest, GraphicsThatAreNotRaycastTargetsAreSeenThrough)
{
    Canvas& canvas = MakeCanvas();
    Recorder& below = MakeRecorder(canvas, {0, 0, 200, 200}, "Below");
    Recorder& above = MakeRecorder(canvas, {0, 0, 200, 200}, "Above");
    // Above still covers Below completely; this flag alone lets the press through to the element
    // underneath.
    above.GetComponent<Graphic>()->SetRaycastTarget(false);
    Press({10, 10});
    RunFrames();
    EXPECT_EQ(Names{"down"}, below.Names());
    EXPECT_TRUE(above.events.empty());

    // A disabled graphic or an inactive element is not hit either.
    Release({10, 10});
    RunFrames();
    below.GetComponent<Graphic>()->SetEnabled(false);
    // Above gets its raycast flag back, so its inactive object is the one thing that keeps it from
    // being hit, while Below is ruled out by its disabled graphic.
    above.GetComponent<Graphic>()->SetRaycastTarget(true);
    above.GetGameObject().SetActive(false);
    below.events.clear();
    Press({10, 10});
    RunFrames();
    EXPECT_TRUE(below.events.empty());
    EXPECT_EQ(nullptr, World().GetSystem<EventSystem>().RaycastTop({10, 10}));
}

TEST_F(EventSystemTest, HandlersAreFoundOnTheParentsOfTheGraphicHit)
{
    Canvas& canvas = MakeCanvas();
    GameObject& panel = MakeElement(canvas, {0, 0, 400, 400}, "Panel");
    Recorder& recorder = panel.AddComponent<Recorder>();
    MakeTarget(panel, {10, 10, 50, 50}, "Icon"); // a graphic with no handlers of its own
    Press({20, 20});
    Release({20, 20});
    RunFrames();
    ASSERT_EQ((Names{"down", "up", "click"}), recorder.Names());
    // The press belongs to the object that has the handler, the panel, and not to the icon whose
    // graphic was hit.
    EXPECT_TRUE(recorder.events[0].data.pointerPress.Is(&panel));
    // The panel itself has no graphic: pressing beside the icon hits nothing.
    recorder.events.clear();
    Press({200, 200});
    RunFrames();
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EventSystemTest, ShortTravelIsAClickAndLongTravelADrag)
{
    Canvas& canvas = MakeCanvas();
    Recorder& recorder = MakeRecorder(canvas, {0, 0, 400, 400});

    // 5 pixels of travel: still a click, no drag.
    Press({100, 100});
    RunFrames();
    // The offset is (3, 4), so the distance is the square root of 9 + 16, which is 5.
    MoveTo({103, 104});
    RunFrames();
    Release({103, 104});
    RunFrames();
    EXPECT_EQ((Names{"down", "up", "click"}), recorder.Names());

    // 30 pixels in two moves: the drag begins at the move past 10 pixels.
    recorder.events.clear();
    Press({100, 100});
    MoveTo({106, 100}); // under the threshold: nothing
    RunFrames();
    // Now 15 pixels from the press, past the threshold, so this single move yields both the begin
    // and the first drag.
    MoveTo({115, 100});
    RunFrames();
    MoveTo({130, 100});
    RunFrames();
    Release({130, 100});
    RunFrames();
    // Two drags for three moves, because the first move stayed under the threshold. The up comes
    // before the end of the drag, and no click follows.
    ASSERT_EQ((Names{"down", "begin", "drag", "drag", "up", "end"}), recorder.Names());
    const auto& e = recorder.events;
    EXPECT_EQ(Vector2(115, 100), e[1].data.position);
    EXPECT_EQ(Vector2(100, 100), e[1].data.pressPosition);
    EXPECT_TRUE(e[1].data.dragging);
    // 115 - 100 = 15; counted from the previous move it would have been 115 - 106 = 9.
    EXPECT_EQ(Vector2(15, 0), e[2].data.delta); // since the press: the pre-drag move is not lost
    // Later deltas run from one move to the next: 130 - 115 = 15.
    EXPECT_EQ(Vector2(15, 0), e[3].data.delta);
    EXPECT_FALSE(e[4].data.eligibleForClick);
    EXPECT_FALSE(World().GetSystem<EventSystem>().IsPointerPressed(-1));
}

TEST_F(EventSystemTest, ReleaseElsewhereIsAnUpWithoutAClick)
{
    Canvas& canvas = MakeCanvas();
    Recorder& pressed = MakeRecorder(canvas, {0, 0, 100, 100}, "Pressed");
    Recorder& other = MakeRecorder(canvas, {300, 0, 100, 100}, "Other");
    Press({50, 50});
    RunFrames();
    Release({350, 50});
    RunFrames();
    // The up goes to the element that was pressed, although the pointer is over the other one by
    // then.
    EXPECT_EQ((Names{"down", "up"}), pressed.Names());
    EXPECT_TRUE(other.events.empty());
}

TEST_F(EventSystemTest, CancelEndsThePressWithoutUpOrClick)
{
    Canvas& canvas = MakeCanvas();
    Recorder& recorder = MakeRecorder(canvas, {0, 0, 400, 400});
    Press({100, 100}, 3);
    RunFrames();
    CancelPointer({100, 100}, 3);
    RunFrames();
    EXPECT_EQ((Names{"down", "cancel"}), recorder.Names());

    // A cancelled drag still gets its end drag, after the cancel.
    recorder.events.clear();
    Press({100, 100}, 3);
    // 50 pixels in one move, so begin and drag are both delivered before the cancel arrives.
    MoveTo({150, 100}, 3);
    CancelPointer({150, 100}, 3);
    Release({150, 100}, 3); // the pointer is gone: ignored
    RunFrames();
    EXPECT_EQ((Names{"down", "begin", "drag", "cancel", "end"}), recorder.Names());
}

TEST_F(EventSystemTest, PointersAreTrackedApartById)
{
    Canvas& canvas = MakeCanvas();
    Recorder& left = MakeRecorder(canvas, {0, 0, 300, 600}, "Left");
    Recorder& right = MakeRecorder(canvas, {400, 0, 400, 600}, "Right");
    Press({100, 100}, 0);
    Press({500, 100}, 1);
    RunFrames();
    MoveTo({100, 160}, 0); // finger 0 drags
    // An offset of (2, 1) is under the threshold, so finger 1 still ends in a click while finger 0
    // is dragging.
    MoveTo({502, 101}, 1); // finger 1 barely moves
    RunFrames();
    Release({502, 101}, 1);
    RunFrames();
    EXPECT_EQ((Names{"down", "up", "click"}), right.Names());
    for (const auto& e : right.events)
        EXPECT_EQ(1, e.data.pointerId);
    // Releasing finger 1 must leave the press of finger 0 in place.
    EXPECT_TRUE(World().GetSystem<EventSystem>().IsPointerPressed(0));

    MoveTo({100, 200}, 0);
    Release({100, 200}, 0);
    RunFrames();
    ASSERT_EQ((Names{"down", "begin", "drag", "drag", "up", "end"}), left.Names());
    for (const auto& e : left.events)
        EXPECT_EQ(0, e.data.pointerId);
    // The second drag of finger 0 went from y = 160 to y = 200. Finger 1 was moved in between and
    // must not disturb that delta.
    EXPECT_EQ(Vector2(0, 40), left.events[3].data.delta);
}

TEST_F(EventSystemTest, TargetDestroyedDuringAPressGetsNothingMore)
{
    Canvas& canvas = MakeCanvas();
    Recorder& recorder = MakeRecorder(canvas, {0, 0, 400, 400});
    // Taken before the object is destroyed, since the recorder reference can't be used afterwards;
    // the reference tests false once its object is gone.
    Ref<GameObject> target = recorder.GetGameObject();
    Press({100, 100});
    MoveTo({150, 100});
    RunFrames();
    ASSERT_EQ((Names{"down", "begin", "drag"}), recorder.Names());
    Destroy(*target);
    RunFrames();
    ASSERT_FALSE(target);
    // The press is still open when its target disappears, so both this move and the release have
    // to be handled with no receiver left.
    MoveTo({200, 100});
    Release({200, 100});
    RunFrames(); // must not touch the destroyed recorder (AddressSanitizer checks)
    EXPECT_FALSE(World().GetSystem<EventSystem>().IsPointerPressed(-1));
}

// A handler that throws is logged; the press is still tracked to its end.
class Thrower final : public Component, public IPointerDownHandler
{
public:
    void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("boom"); }
};

TEST_F(EventSystemTest, ThrowingHandlerIsLoggedAndDeliveryGoesOn)
{
    Canvas& canvas = MakeCanvas();
    Recorder& recorder = MakeRecorder(canvas, {0, 0, 400, 400});
    // Thrower and Recorder share one object and both handle the pointer down, so the exception
    // from one must not keep the event from the other.
    recorder.GetGameObject().AddComponent<Thrower>();
    Press({10, 10});
    Release({10, 10});
    RunFrames();
    EXPECT_EQ((Names{"down", "up", "click"}), recorder.Names());
    EXPECT_TRUE(m_log.Contains("boom"));
}

} // namespace
