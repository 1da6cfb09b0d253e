/*
 * Tests the geometry step on its own: CalculateShape takes a corner list and a rectangle size and
 * fills a vector with outline points, each with a position, an outward normal, a deviation ratio
 * and a UV, or reports why there is no outline. Two helpers fix the square and the usual segment
 * settings, so a test states just the corners it cares about. The remaining tests cover the parts
 * around it: outline length, the convexity check and the corner record. All calls work on local
 * data, so the order of the tests does not matter.
 */
#include "TarnModules/ProceduralPolygons/ShapeGenerator.h"

#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace TarnModules::ProceduralPolygons;
using Corner = ShapeGenerator::Corner;
using Result = ShapeGenerator::ShapeResult;
using Status = ShapeGenerator::ConvexStatus;

// Positions are relative to the centre, so the corners of this square lie at plus and minus 50.
const Vector2 SQUARE{100.0f, 100.0f};

// Gives all four default corners the same rounding. With percent set, the value is a fraction,
// where 1 is the largest arc that fits; otherwise it is a radius in units.
std::vector<Corner> Rounded(float value, bool percent)
{
    std::vector<Corner> corners = ProceduralPolygon::defaultCorners();
    for (Corner& c : corners)
    {
        c.value = value;
        c.isPercentValue = percent;
    }
    return corners;
}

// The result arrives through out. Unless a test says otherwise, an arc gets one segment per 10
// units of length and at most 32.
Result Shape(std::vector<ShapeGenerator::Vertex>& out, const std::vector<Corner>& corners, bool tiled = false,
             float units = 10.0f, int32_t max = 32)
{
    return ShapeGenerator::CalculateShape(out, corners, SQUARE, tiled, units, max);
}

TEST(ShapeGenerator, SharpSquareHasDiagonalNormalsFullDeviationAndRectangleUvs)
{
    std::vector<ShapeGenerator::Vertex> outline;
    ASSERT_EQ(Shape(outline, ProceduralPolygon::defaultCorners()), Result::Outline);
    ASSERT_EQ(outline.size(), 4u);
    // Visited last corner first: (1, 0), then (0, 0), (0, 1), (1, 1).
    const Vector2 positions[] = {{50, -50}, {-50, -50}, {-50, 50}, {50, 50}};
    // A right-angled corner has its normal on the diagonal, so each component of the unit vector
    // is the root of one half, about 0.707.
    const float s = std::sqrt(0.5f);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(outline[i].position, positions[i]);
        EXPECT_NEAR(outline[i].normal.x, positions[i].x > 0 ? s : -s, 1e-6f);
        EXPECT_NEAR(outline[i].normal.y, positions[i].y > 0 ? s : -s, 1e-6f);
        EXPECT_FLOAT_EQ(outline[i].deviationRatio, 1.0f);
        // The UV maps the rectangle onto 0 to 1: (50, -50) / 100 + 0.5 gives (1, 0).
        EXPECT_EQ(outline[i].uv, positions[i] / 100.0f + Vector2{0.5f});
    }
}

TEST(ShapeGenerator, ArcSegmentCountsFollowArcLengthAndFullArcsShareTheirEnds)
{
    // Segments are arc length divided by units, rounded, at least 4 and at most max. A fraction of
    // 1 means radius 50 here: a quarter circle is 78.5 long, 78.5 / 10 rounds to 8 segments, which
    // makes 9 points. Neighbouring full arcs meet in one point, kept once, so each corner adds 8
    // and the outline has 32. Arcs of radius 10 do not touch and keep all 5 points each.
    const struct
    {
        float value;
        bool percent;
        float units;
        int32_t max;
        size_t points;
    } cases[] = {
        {10.0f, false, 10.0f, 32, 20},  // length 15.7 rounds to 2, raised to 4 segments: 5 points an arc
        {1.0f, true, 10.0f, 32, 32},    // full arcs of radius 50 with 8 segments, shared ends dropped
        {5.0f, true, 10.0f, 32, 32},    // a fraction above 1 acts as 1
        {1.0f, true, 10.0f, 6, 4 * 6},  // the maximum caps the segments: 7 points less the shared ones
        {1.0f, true, 0.0f, 12, 4 * 12}, // no units per segment: every arc gets the maximum
        {0.0f, false, 10.0f, 32, 4},    // no rounding: sharp corners
        {-3.0f, false, 10.0f, 32, 4},   // negative rounding: sharp corners
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.value << (c.percent ? " fraction" : " units") << ", max " << c.max);
        std::vector<ShapeGenerator::Vertex> outline;
        ASSERT_EQ(Shape(outline, Rounded(c.value, c.percent), false, c.units, c.max), Result::Outline);
        EXPECT_EQ(outline.size(), c.points);
    }
}

TEST(ShapeGenerator, ArcPointsLieOnTheCircleTouchingBothEdges)
{
    std::vector<ShapeGenerator::Vertex> outline;
    ASSERT_EQ(Shape(outline, Rounded(10.0f, false)), Result::Outline);
    ASSERT_EQ(outline.size(), 20u);
    // The first arc is the lower right corner's: centre (40, -40), radius 10, from the
    // incoming right edge (x = 50) clockwise to the bottom edge (y = -50).
    for (int i = 0; i < 5; ++i)
    {
        // Distance from the arc's centre, which has to equal the radius at each of the five
        // points.
        const Vector2 d = outline[i].position - Vector2{40.0f, -40.0f};
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 10.0f, 1e-4f);
    }
    // The first and last points are where the arc leaves the straight edges; an arc with a wrong
    // centre or direction would miss them.
    EXPECT_NEAR(outline[0].position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(outline[0].position.y, -40.0f, 1e-4f);
    EXPECT_NEAR(outline[4].position.x, 40.0f, 1e-4f);
    EXPECT_NEAR(outline[4].position.y, -50.0f, 1e-4f);
    // Between two arcs the outline runs straight: the deviation there is nearly zero.
    for (const auto& v : outline)
    {
        EXPECT_NEAR(v.normal.x * v.normal.x + v.normal.y * v.normal.y, 1.0f, 1e-5f);
        // A sharp right angle has ratio 1. Here the 90 degrees are spread over 4 segments, so no
        // point turns by more than 22.5 degrees.
        EXPECT_LT(v.deviationRatio, 0.5f);
    }
}

TEST(ShapeGenerator, CornerListsThatMakeNoPolygonGiveNoOutline)
{
    std::vector<Corner> reversed = ProceduralPolygon::defaultCorners();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<Corner> dented = ProceduralPolygon::defaultCorners();
    // On this square the corner lands at (0, 20), below the line between the upper corners at
    // height 50, so the turn there goes the wrong way.
    dented.insert(dented.begin() + 2, Corner::Create({0, -30}, {0.5f, 1.0f}, 0, false, Color::White()));
    std::vector<Corner> withNaN = Rounded(5.0f, false);
    withNaN[1].offset.x = std::numeric_limits<float>::quiet_NaN();
    std::vector<Corner> huge = Rounded(5.0f, false); // squared lengths would overflow to infinity
    // Both numbers are finite, but 3e30 squared is 9e60, far above the largest float of about
    // 3.4e38. Checking only the inputs for NaN and infinity would miss this.
    huge[0].offset = {-3e30f, 2e30f};
    std::vector<Corner> infiniteValue = Rounded(5.0f, false);
    // The positions are all fine here; a rounding value that is not finite is refused too.
    infiniteValue[2].value = std::numeric_limits<float>::infinity();
    std::vector<Corner> two = ProceduralPolygon::defaultCorners();
    two.resize(2);
    const struct
    {
        const char* name;
        std::vector<Corner> corners;
        Result result;
    } cases[] = {
        {"counter-clockwise", reversed, Result::WrongOrdering},
        {"one corner pushed in", dented, Result::Empty},
        {"empty", {}, Result::Empty},
        {"two corners", two, Result::Empty},
        {"not a number", withNaN, Result::NotANumber},
        {"infinite rounding", infiniteValue, Result::NotANumber},
        {"too far to compute", huge, Result::NotANumber},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting with three stale vertices shows that the vector is emptied on failure, so a
        // caller never draws an old outline.
        std::vector<ShapeGenerator::Vertex> outline(3); // cleared whatever the outcome
        EXPECT_EQ(Shape(outline, c.corners), c.result);
        EXPECT_TRUE(outline.empty());
    }
    EXPECT_EQ(ShapeGenerator::Message(Result::WrongOrdering),
              "Incorrect vertices ordering in convex polygon");
}

TEST(ShapeGenerator, ACornerOnAStraightLineIsNeverRounded)
{
    std::vector<Corner> corners = Rounded(0.0f, false);
    // The corner sits at (0, 50), in the middle of the top edge, and asks for full rounding. The
    // edges on either side point the same way, so there is no angle to fit an arc into and it
    // yields a single point.
    corners.insert(corners.begin() + 2, Corner::Create({0, 0}, {0.5f, 1.0f}, 1.0f, true, Color::White()));
    std::vector<ShapeGenerator::Vertex> outline;
    ASSERT_EQ(Shape(outline, corners), Result::Outline);
    ASSERT_EQ(outline.size(), 5u);
    // Index 3 because the outline begins with the last corner: lower right, lower left, upper
    // left, then the inserted one.
    EXPECT_EQ(outline[3].position, Vector2(0, 50));
    EXPECT_FLOAT_EQ(outline[3].deviationRatio, 0.0f);
    EXPECT_NEAR(outline[3].normal.y, 1.0f, 1e-6f); // straight on: the left perpendicular, outward
}

TEST(ShapeGenerator, TilingRunsUvAlongTheOutlineAndAddsASeamVertex)
{
    std::vector<ShapeGenerator::Vertex> plain, tiled;
    ASSERT_EQ(Shape(plain, Rounded(10.0f, false), false), Result::Outline);
    ASSERT_EQ(Shape(tiled, Rounded(10.0f, false), true), Result::Outline);
    // The extra vertex repeats the first position with u at 1 instead of 0. Without it the closing
    // segment would run from nearly 1 back to 0 and squeeze the whole pattern into that stretch.
    ASSERT_EQ(tiled.size(), plain.size() + 1);
    EXPECT_EQ(tiled.front().uv, Vector2(0, 0));
    EXPECT_EQ(tiled.back().position, tiled.front().position);
    EXPECT_EQ(tiled.back().uv, Vector2(1, 0));
    // Passing the full point count includes the closing segment. The expected value below sums
    // chords, not true arcs: each quarter circle has 4 chords of 2 * 10 * sin(pi / 16), so the
    // total is 320 + 62.4, about 382.4.
    const float perimeter = ShapeGenerator::GetLength(plain, static_cast<int>(plain.size()));
    float travelled = 0.0f;
    for (size_t i = 1; i < plain.size(); ++i)
    {
        const Vector2 d = plain[i].position - plain[i - 1].position;
        travelled += std::sqrt(d.x * d.x + d.y * d.y);
        // u is the share of the perimeter covered so far, so the pattern keeps an even density on
        // long edges and short arc segments alike.
        EXPECT_NEAR(tiled[i].uv.x, travelled / perimeter, 1e-5f);
        EXPECT_GT(tiled[i].uv.x, tiled[i - 1].uv.x);
    }
    // Four straight 80-unit edges and four quarter circles of radius 10, as segments.
    EXPECT_NEAR(perimeter, 4 * 80.0f + 4 * 4 * 2 * 10 * std::sin(3.14159265f / 16), 1e-3f);
    // With no points counted, the length is 0.
    EXPECT_EQ(ShapeGenerator::GetLength(plain, 0), 0.0f);
}

TEST(ShapeGenerator, ConvexityFollowsTheTurnsOfTheCorners)
{
    // A bare point behind the position interface, so the convexity check can be tested without
    // corners or a rectangle. The lists below hold plain pointers, so the points must outlive
    // them.
    struct Point final : ShapeGenerator::IPositionHolder
    {
        Vector2 p;
        explicit Point(Vector2 v) : p(v) {}
        [[nodiscard]] Vector2 position() const override { return p; }
    };
    const Point a{{0, 0}}, b{{0, 1}}, c{{1, 1}}, d{{1, 0}}, inner{{0.5f, 0.5f}};
    const std::vector<const ShapeGenerator::IPositionHolder*> clockwise{&a, &b, &c, &d};
    const std::vector<const ShapeGenerator::IPositionHolder*> counter{&d, &c, &b, &a};
    // Moving in to (0.5, 0.5) between the two upper points gives one turn against the others,
    // which is enough for NonConvex.
    const std::vector<const ShapeGenerator::IPositionHolder*> dent{&a, &b, &inner, &c, &d};
    // Out and back along one line gives zero for every turn, so Convex does not imply that the
    // shape has an area.
    const std::vector<const ShapeGenerator::IPositionHolder*> line{&a, &b, &a};
    EXPECT_EQ(ShapeGenerator::CheckPolygonIsConvex(clockwise), Status::Convex);
    EXPECT_EQ(ShapeGenerator::CheckPolygonIsConvex(counter), Status::ReversedConvex);
    EXPECT_EQ(ShapeGenerator::CheckPolygonIsConvex(dent), Status::NonConvex);
    EXPECT_EQ(ShapeGenerator::CheckPolygonIsConvex(line), Status::Convex);        // all turns straight
    // Clockwise turns are positive here, the opposite of the usual cross product with y up, which
    // would give 0 * 0 - 1 * 1 = -1 for these edges.
    EXPECT_EQ(ShapeGenerator::CrossProductLength({0, 0}, {0, 1}, {1, 1}), 1.0f);  // a clockwise turn
    EXPECT_EQ(ShapeGenerator::CrossProductLength({1, 1}, {0, 1}, {0, 0}), -1.0f); // the other way
}

TEST(ShapeGenerator, CornerPositionsLerpAndStoredColours)
{
    Corner corner = Corner::Create({10, -5}, {1, 0}, 4, false, {1, 0, 0, 1});
    // Anchor (1, 0) on a 100 by 50 rectangle is the lower right corner (50, -25); adding the
    // offset (10, -5) gives (60, -30).
    EXPECT_EQ(corner.GetPosition({100, 50}), Vector2(60, -30));
    // Moving a corner rewrites the offset and keeps the anchor: to reach (0, 0) from (50, -25) the
    // offset must be (-50, 25).
    corner.SetPosition({100, 50}, {0, 0});
    EXPECT_EQ(corner.offset, Vector2(-50, 25));
    EXPECT_EQ(corner.anchor, Vector2(1, 0));

    const Corner a = Corner::Create({0, 0}, {0, 0}, 2, true, {0, 0, 0, 1});
    const Corner b = Corner::Create({10, 20}, {1, 1}, 4, true, {1, 1, 1, 1});
    const Corner half = Corner::Lerp(a, b, 0.5f);
    EXPECT_EQ(half.offset, Vector2(5, 10));
    EXPECT_EQ(half.value, 3.0f);
    EXPECT_TRUE(half.isPercentValue);
    EXPECT_EQ(Corner::Lerp(a, b, 7.0f), b); // clamped
    // A fraction and a length in units have no common scale, so their values are not blended: the
    // result is 0 instead of 3, with the kind taken from the first corner.
    const Corner mixed = Corner::Lerp(a, Corner::Create({}, {}, 4, false, Color::White()), 0.5f);
    EXPECT_EQ(mixed.value, 0.0f);
    EXPECT_TRUE(mixed.isPercentValue);

    Corner stored = a;
    // A cleared flag marks data stored without a colour. Loading then sets white, replacing the
    // black held by a, and raises the flag so that a later load keeps the colour.
    stored.m_hasColorSerializedData = false;
    stored.OnAfterDeserialize();
    EXPECT_EQ(stored.color, Color::White());
    EXPECT_TRUE(stored.m_hasColorSerializedData);
    EXPECT_FALSE(a == b);
    // A copy hashes like its source, so the hash depends on the values and not on the object's
    // address.
    EXPECT_EQ(a.Hash(), Corner(a).Hash());
}

} // namespace
