/*
 * Checks how anchors, pivot, position and size delta turn into rectangles on the screen, in canvas
 * units and around the pivot. Rectangles have their origin at the lower left, with y going up.
 * Layout is read after changing the screen, a parent or an offset, with no frame run in between,
 * so the answers must follow such changes at once. Expected values are written out by hand, and
 * ExpectRect compares them with a small tolerance.
 */
#include "Engine/UI/RectTransform.h"

#include "tests/Engine/UI/UiTestSupport.h"

using namespace Engine;

namespace
{

// One anchor setup with its expected result on two screens. The second screen has another aspect
// ratio, so a layout that merely scaled the first result would fail.
struct AnchorCase
{
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect at800x600;  // screen pixels, scale 1
    Rect at1600x900; // screen pixels, scale 2 (canvas 800 x 450 units)
};

// Reference 800 x 600 matched on width: 1600 x 900 doubles every length.
const AnchorCase ANCHOR_CASES[] = {
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     {350, 275, 100, 50},
     {700, 400, 200, 100}},
    {"lowerLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}, {20, 40, 200, 100}},
    {"upperRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {690, 540, 100, 50}, {1380, 780, 200, 100}},
    {"stretchInset",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -10},
     {-40, -60},
     {10, 20, 760, 540},
     {20, 40, 1520, 780}},
    {"topBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 520, 800, 80}, {0, 740, 1600, 160}},
};

class RectTransformTest : public Testing::UiTest
{
protected:
    Canvas& MakeScaledCanvas()
    {
        Canvas& canvas = MakeCanvas();
        auto& scaler = canvas.GetGameObject().AddComponent<CanvasScaler>();
        scaler.referenceResolution = {800, 600};
        // Zero means that the width alone decides: 1600 / 800 gives scale 2, and the 900 pixels of
        // height become 450 units.
        scaler.matchWidthOrHeight = 0.0f;
        return canvas;
    }
};

// The name is printed on failure, since many cases share these four checks.
void ExpectRect(const Rect& expected, const Rect& actual, const char* name)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3f) << name;
    EXPECT_NEAR(expected.y, actual.y, 1e-3f) << name;
    EXPECT_NEAR(expected.width, actual.width, 1e-3f) << name;
    EXPECT_NEAR(expected.height, actual.height, 1e-3f) << name;
}

TEST_F(RectTransformTest, AnchorPresetsAtTwoScreenSizes)
{
    Canvas& canvas = MakeScaledCanvas();
    for (const AnchorCase& c : ANCHOR_CASES)
    {
        auto& rect = GameObject::Create(c.name, &canvas.GetTransform()).AddComponent<RectTransform>();
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.anchoredPosition);
        rect.SetSizeDelta(c.sizeDelta);

        // The size is set inside the loop because the previous case left the screen at 1600 x 900.
        Screen::SetSize(800, 600);
        EXPECT_FLOAT_EQ(1.0f, rect.ScaleFactor()) << c.name;
        // For stretchInset the size is 800 - 40 = 760 by 600 - 60 = 540. Its centre is at (400 -
        // 10, 300 - 10), so the lower-left corner is at (390 - 380, 290 - 270) = (10, 20).
        ExpectRect(c.at800x600, rect.ScreenRect(), c.name);

        Screen::SetSize(1600, 900);
        EXPECT_FLOAT_EQ(2.0f, rect.ScaleFactor()) << c.name;
        // For topBar the top edge is at 450 units, so the bar starts at 450 - 80 = 370 units, or
        // 740 pixels.
        ExpectRect(c.at1600x900, rect.ScreenRect(), c.name);
        // Canvas units are screen pixels divided by the scale of 2.
        const Rect units = rect.CanvasRect();
        ExpectRect({c.at1600x900.x / 2, c.at1600x900.y / 2, c.at1600x900.width / 2, c.at1600x900.height / 2},
                   units, c.name);
    }
}

TEST_F(RectTransformTest, ScalerBlendsWidthAndHeightInLogSpace)
{
    struct Case
    {
        Vector2 screen;
        float match;
        float scale;
    };
    // A match of 0.5 gives the geometric mean of both ratios: the square root of 2 * 1 is 1.414.
    // For 400 x 1200 the ratios are 0.5 and 2, which cancel out to 1, where a plain average would
    // give 1.25.
    const Case cases[] = {
        {{1600, 600}, 0.0f, 2.0f}, {{1600, 600}, 1.0f, 1.0f}, {{1600, 600}, 0.5f, 1.41421356f},
        {{400, 1200}, 0.5f, 1.0f}, {{400, 300}, 0.0f, 0.5f},
    };
    // Needs no canvas or screen, because the screen size is passed in with each call.
    CanvasScaler scaler;
    scaler.referenceResolution = {800, 600};
    for (const Case& c : cases)
    {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(c.scale, scaler.ComputeScaleFactor(c.screen), 1e-5f) << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(RectTransformTest, ChildIsLaidOutInsideItsParentAndFollowsIt)
{
    Canvas& canvas = MakeCanvas();
    GameObject& parent = MakeElement(canvas, {100, 100, 200, 100}, "Parent");
    // An object without a rectangle in between does not cut the chain.
    GameObject& plain = GameObject::Create("Plain", &parent.GetTransform());
    auto& child = GameObject::Create("Child", &plain.GetTransform()).AddComponent<RectTransform>();
    child.SetAnchors({0.5f, 0.0f}, {1.0f, 1.0f});
    // With no extra size the rectangle equals its anchor area: the right half of a parent 200 wide
    // at x = 100 starts at 200 and is 100 wide.
    child.SetSizeDelta({0, 0});
    ExpectRect({200, 100, 100, 100}, child.ScreenRect(), "right half");

    parent.GetComponent<RectTransform>()->SetAnchoredPosition({300, 50});
    ExpectRect({400, 50, 100, 100}, child.ScreenRect(), "after the parent moved");
    // The search for the canvas also has to climb past the plain object.
    EXPECT_EQ(&canvas, child.GetRootCanvas());
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther)
{
    Canvas& canvas = MakeCanvas();
    auto& rect = GameObject::Create("Stretch", &canvas.GetTransform()).AddComponent<RectTransform>();
    rect.SetAnchors({0, 0}, {1, 1});
    // An uneven pivot, so that an offset setter which ignored the pivot would give a wrong
    // rectangle.
    rect.SetPivot({0.25f, 0.75f});
    rect.SetOffsetMin({10, 20});
    rect.SetOffsetMax({-30, -40});
    // 800 - 10 - 30 = 760 wide and 600 - 20 - 40 = 540 high.
    ExpectRect({10, 20, 760, 540}, rect.ScreenRect(), "insets");
    EXPECT_NEAR(10.0f, rect.OffsetMin().x, 1e-4f);
    EXPECT_NEAR(-40.0f, rect.OffsetMax().y, 1e-4f);

    rect.SetOffsetMin({0, 0});
    // The upper-right corner stays at (770, 560), so the size grows by the 10 and 20 units that
    // the lower corner moved.
    ExpectRect({0, 0, 770, 560}, rect.ScreenRect(), "lower corner moved");
    // The local rectangle is relative to the pivot.
    const Rect local = rect.LocalRect();
    // A quarter of the width lies left of the pivot and three quarters of the height below it,
    // hence the negative origin.
    EXPECT_NEAR(-0.25f * 770.0f, local.x, 1e-3f);
    EXPECT_NEAR(-0.75f * 560.0f, local.y, 1e-3f);
}

TEST_F(RectTransformTest, CanvasRectangleIsTheScreenInCanvasUnits)
{
    Canvas& canvas = MakeCanvas();
    canvas.SetScaleFactor(2.0f);
    auto* rect = canvas.GetComponent<RectTransform>();
    rect->SetSizeDelta({5, 5}); // ignored: a canvas covers the screen
    // The 800 x 600 screen divided by the scale of 2.
    ExpectRect({0, 0, 400, 300}, rect->CanvasRect(), "units");
    ExpectRect({0, 0, 800, 600}, rect->ScreenRect(), "pixels");
}

} // namespace
