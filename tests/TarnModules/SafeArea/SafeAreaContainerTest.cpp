/*
 * Checks that a container shrinks its rectangle to the screen's safe area, and how often it
 * repeats that work. The container tests set the static Screen state, put containers under a
 * canvas and let frames run so that layout can happen, then read offsets, rectangles and update
 * counts. Containers on one canvas share a single detector, which reports changes of the canvas or
 * its margins. Screen margins are in pixels, while offsets and container rectangles are in canvas
 * units: pixels divided by the canvas scale. The last tests call the helpers directly, with no
 * container.
 */
#include "TarnModules/SafeArea/SafeAreaContainer.h"

#include "TarnModules/SafeArea/CanvasChangeDetector.h"
#include "TarnModules/SafeArea/Utils.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace TarnModules::SafeArea;
using Engine::GameObject;
using Engine::Rect;
using Engine::Screen;

class SafeAreaTest : public Testing::UiTest
{
protected:
    // Screen state is static and outlives the fixture, so a margin left set here would shift the
    // layout of whichever test runs next.
    ~SafeAreaTest() override { Screen::ClearSafeArea(); }

    // The RectTransform goes on before the container, which lays out that rectangle; RectOf later
    // relies on it being there, as it dereferences the lookup without a check.
    SafeAreaContainer& MakeContainer(Engine::Component& parent, std::string name = "SafeArea")
    {
        GameObject& object = GameObject::Create(std::move(name), &parent.GetTransform());
        object.AddComponent<Engine::RectTransform>();
        return object.AddComponent<SafeAreaContainer>();
    }
    static Rect RectOf(const Engine::Component& c)
    {
        return c.GetComponent<Engine::RectTransform>()->CanvasRect();
    }
};

TEST_F(SafeAreaTest, InsetsAreTheDeviceMarginsInCanvasUnits)
{
    Screen::SetSize(1080, 2400);
    Screen::SetSafeArea({0, 0, 1080, 2300}); // a notch of 100 pixels at the top
    Engine::Canvas& canvas = MakeCanvas();
    canvas.SetScaleFactor(2.0f);
    SafeAreaContainer& container = MakeContainer(canvas);
    RunFrames(1);
    // 2400 - 2300 leaves 100 pixels at the top, which at scale 2 is 50 units. The canvas is 540 by
    // 1200 units, so the height left is 1150 and y stays 0, because rectangles are measured from
    // the bottom.
    EXPECT_FLOAT_EQ(container.Offset().top, 50.0f);
    EXPECT_FLOAT_EQ(container.Offset().left, 0.0f);
    EXPECT_EQ(RectOf(container), (Rect{0, 0, 540, 1150}));
    EXPECT_TRUE(container.Tracker().Drives(DrivenProperties::AnchorMin | DrivenProperties::SizeDelta));
}

TEST_F(SafeAreaTest, EachEdgeTakesTheLargerOfItsMinimumAndTheMarginPlusItsExtra)
{
    // The rule is max(minimum, margin) + extra, with a result below zero raised to zero. The first
    // row tells it from max(minimum, margin + extra): max(20, 0) + 5 is 25, where the other
    // reading gives 20. In the last row max(-30, 0) - 10 is -10, which becomes 0.
    const struct
    {
        const char* name;
        float topMarginPixels;
        bool hasTop;
        float minimum, extra;
        float wanted;
    } cases[] = {
        {"no cut-out: the minimum and the extra", 0.0f, true, 20.0f, 5.0f, 25.0f},
        {"a cut-out above the minimum", 50.0f, true, 20.0f, 5.0f, 55.0f},
        {"a cut-out below the minimum", 10.0f, true, 20.0f, 0.0f, 20.0f},
        {"an edge not chosen", 50.0f, false, 20.0f, 5.0f, 0.0f},
        {"negative margins count as none", 0.0f, true, -30.0f, -10.0f, 0.0f},
    };
    Engine::Canvas& canvas = MakeCanvas();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The top margin is the second value here, but the fourth in SafeAreaOffsets, whose order
        // is left, right, bottom, top.
        Screen::SetSafeAreaMargins({0, c.topMarginPixels, 0, 0});
        SafeAreaContainer& container = MakeContainer(canvas, c.name);
        container.m_hasTopSafeArea = c.hasTop;
        container.m_minTopMargin = c.minimum;
        container.m_addTopMargin = c.extra;
        // The settings are plain fields written after the container was added, so it has to be
        // told that they changed.
        container.SetDirty();
        RunFrames(1);
        EXPECT_FLOAT_EQ(container.Offset().top, c.wanted);
        EXPECT_FLOAT_EQ(RectOf(container).height, 600.0f - c.wanted);
        // Containers of earlier rows stay under the same canvas, so each is switched off before
        // the next row changes the margins.
        container.GetGameObject().SetActive(false);
    }
}

TEST_F(SafeAreaTest, ContainersRecomputeOnlyWhenTheCanvasOrTheScreenTurnChanges)
{
    Engine::Canvas& canvas = MakeCanvas();
    auto& scaler = canvas.GetGameObject().AddComponent<Engine::CanvasScaler>();
    scaler.referenceResolution = {800, 600};
    // With the height alone deciding, the scale is the window height / 600: 1 at 600 pixels and 2
    // at 1200.
    scaler.matchWidthOrHeight = 1.0f; // the canvas is 600 units high whatever the window
    Screen::SetSafeAreaMargins({40, 0, 0, 0});
    SafeAreaContainer& container = MakeContainer(canvas);
    RunFrames(3);
    const int settled = container.LayoutUpdates();
    // The test never adds a detector itself; it is found on the canvas because a container below
    // it is in use.
    auto& detector = *canvas.GetComponent<CanvasChangeDetector>();
    const int reported = detector.ChangesReported();

    Screen::SetSize(1600, 1200); // twice as large: the same canvas, the margin half as many units
    RunFrames(2);
    // The canvas is still 800 by 600 units, so its size alone would show no change. The detector
    // has to compare margins in units as well: 40 / 1 before, 40 / 2 now.
    EXPECT_EQ(detector.ChangesReported(), reported + 1) << "the margin moved from 40 to 20 units";
    EXPECT_FLOAT_EQ(container.Offset().left, 20.0f);

    const int beforeWider = container.LayoutUpdates();
    Screen::SetSafeAreaMargins({80, 0, 0, 0}); // 40 units again at the new scale...
    Screen::SetSize(1600, 1200);
    RunFrames(2);
    EXPECT_GT(container.LayoutUpdates(), beforeWider);
    const int steady = container.LayoutUpdates();
    RunFrames(5); // nothing changes: nothing recomputed
    EXPECT_EQ(container.LayoutUpdates(), steady);

    // The scale becomes 1201 / 600, about 2.0017, so the width falls from 800 to about 799.3 units
    // and the margin from 40 to about 39.97. Both differences must stay within the detector's
    // tolerance.
    Screen::SetSize(1600, 1200 + 1); // less than a unit taller: no change
    RunFrames(2);
    EXPECT_EQ(container.LayoutUpdates(), steady);

    // At scale 2 again the width is 1100 / 2 = 550 units. The count must rise by exactly one,
    // although two frames run.
    Screen::SetSize(1100, 1200); // narrower canvas, same margins in units: a canvas change
    RunFrames(2);
    EXPECT_EQ(container.LayoutUpdates(), steady + 1);

    Screen::SetSize(1000, 1200); // the device turned (portrait now)
    RunFrames(2);
    EXPECT_EQ(container.LayoutUpdates(), steady + 2);
    EXPECT_GT(steady, settled);
}

TEST_F(SafeAreaTest, AContainerOutsideAnyCanvasWaitsUntilMovedUnderOne)
{
    Screen::SetSafeAreaMargins({30, 0, 0, 0});
    GameObject& loose = GameObject::Create("Loose");
    // This 10 by 10 rectangle must be gone at the end of the test, when the container fills the
    // canvas except for its left margin.
    loose.AddComponent<Engine::RectTransform>().SetFixed({0, 0}, {0, 0}, {0, 0}, {10, 10});
    auto& container = loose.AddComponent<SafeAreaContainer>();
    RunFrames(2);
    EXPECT_EQ(container.LayoutUpdates(), 0);
    EXPECT_EQ(container.RootCanvas(), nullptr);

    Engine::Canvas& canvas = MakeCanvas();
    loose.GetTransform().SetParent(&canvas.GetTransform(), false);
    RunFrames(1);
    EXPECT_EQ(container.RootCanvas(), &canvas);
    // How many layouts the move itself causes is left open; only the final rectangle is fixed, 800
    // - 30 = 770 units wide.
    EXPECT_GE(container.LayoutUpdates(), 1);
    EXPECT_EQ(RectOf(container), (Rect{30, 0, 770, 600}));
}

TEST_F(SafeAreaTest, DisablingDetachesFromTheDetectorAndReleasesTheRectangle)
{
    Engine::Canvas& canvas = MakeCanvas();
    SafeAreaContainer& a = MakeContainer(canvas, "A");
    SafeAreaContainer& b = MakeContainer(canvas, "B");
    auto& detector = CanvasChangeDetector::GetDetector(canvas);
    EXPECT_EQ(&detector, canvas.GetComponent<CanvasChangeDetector>()); // one shared detector
    // One subscription per enabled container, so the count shows both attaching and detaching.
    EXPECT_EQ(detector.OnChanged.Count(), 2u);
    a.SetEnabled(false);
    EXPECT_EQ(detector.OnChanged.Count(), 1u);
    // A disabled container must give up the properties it drove, or the rectangle would stay
    // locked to it.
    EXPECT_EQ(a.Tracker().driven, 0u);
    RunFrames(1);
    const int aUpdates = a.LayoutUpdates();
    Screen::SetSafeAreaMargins({0, 0, 0, 60});
    RunFrames(2);
    EXPECT_EQ(a.LayoutUpdates(), aUpdates);
    EXPECT_FLOAT_EQ(b.Offset().bottom, 60.0f);
    a.SetEnabled(true);
    EXPECT_EQ(detector.OnChanged.Count(), 2u);
    // No frame runs between enabling and this check, so the layout has to happen inside SetEnabled
    // and pick up the margin set while the container was off.
    EXPECT_FLOAT_EQ(a.Offset().bottom, 60.0f); // laid out on enabling
}

TEST(SafeAreaUtils, MarginsRectanglesAndNames)
{
    Screen::SetSize(1000, 500);
    // The rectangle is x, y, width, height: right is 1000 - (10 + 900) = 90 and top is 500 - (20 +
    // 470) = 10.
    Screen::SetSafeArea({10, 20, 900, 470}); // right 90, top 10
    const SafeAreaOffsets m = Utils::GetSafeAreaOffsets();
    EXPECT_TRUE(SafeAreaOffsets::Equals(m, {10, 90, 20, 10}));
    Screen::SetSafeArea({-5, 0, 1100, 600}); // reaching past the screen: no negative margins
    const SafeAreaOffsets past = Utils::GetSafeAreaOffsets();
    EXPECT_EQ(past.right, 0.0f);
    EXPECT_EQ(past.top, 0.0f);
    // This test has no fixture to restore the screen, so it clears the safe area itself.
    Screen::ClearSafeArea();

    const SafeAreaOffsets a{1, 2, 3, 4};
    // The vector's x scales left and right, its y bottom and top: {1 * 2, 2 * 2, 3 * 10, 4 * 10}.
    EXPECT_TRUE(SafeAreaOffsets::Equals(a * Engine::Vector2{2, 10}, {2, 4, 30, 40}));
    EXPECT_TRUE(SafeAreaOffsets::Equals((a + a) - a, a));
    EXPECT_TRUE(SafeAreaOffsets::Equals(a / Engine::Vector2{1, 2}, {1, 2, 1.5f, 2}));
    // Equals may allow for rounding, but a difference of 0.01 must already count.
    EXPECT_FALSE(SafeAreaOffsets::Equals(a, {1, 2, 3, 4.01f}));
    EXPECT_FALSE((SafeAreaOffsets{0, std::numeric_limits<float>::quiet_NaN(), 0, 0}.IsValid()));
    EXPECT_TRUE(a.IsValid());

    // The flags come in the order left, right, bottom, top, the same as the offsets.
    EXPECT_EQ(Utils::GenerateName("Safe Area", true, false, false, true), "Safe Area (left, top)");
    EXPECT_EQ(Utils::GenerateName("Safe Area", true, true, true, true),
              "Safe Area (left, right, bottom, top)");
    EXPECT_EQ(Utils::GenerateName("Safe Area", false, false, false, false), "Safe Area");
}

class SafeAreaRectTest : public Testing::UiTest
{
};

TEST_F(SafeAreaRectTest, ScreenRectsAreInsetByOffsets)
{
    Engine::Canvas& canvas = MakeCanvas();
    canvas.SetScaleFactor(2.0f);
    GameObject& element = MakeElement(canvas, {10, 20, 100, 50});
    const auto& rect = *element.GetComponent<Engine::RectTransform>();
    EXPECT_EQ(Utils::GetScreenRect(rect), (Rect{20, 40, 200, 100}));
    // The offsets are taken off after scaling, so they are pixels: x 20 + 5, y 40 + 15, width 200
    // - 5 - 10 = 185, height 100 - 15 - 20 = 65.
    EXPECT_EQ(Utils::GetScreenRect(rect, {5, 10, 15, 20}), (Rect{25, 55, 185, 65}));
}

} // namespace
