#include "Engine/UI/CanvasAtlas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace
{

// The rectangle with its rim.
struct Cell
{
    int x0, y0, x1, y1; // x1, y1 one past the end
};

Cell WithRim(const AtlasRect& r)
{
    const int g = CanvasAtlas::GUTTER;
    return {r.x - g, r.y - g, r.x + r.width + g, r.y + r.height + g};
}

bool Overlap(const Cell& a, const Cell& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Every place, rim included, lies inside the atlas and apart from every other.
void ExpectApart(const std::vector<AtlasRect>& places, const CanvasAtlas& atlas)
{
    for (size_t i = 0; i < places.size(); ++i)
    {
        const Cell a = WithRim(places[i]);
        EXPECT_GE(a.x0, 0) << i;
        EXPECT_GE(a.y0, 0) << i;
        EXPECT_LE(a.x1, atlas.Width()) << i;
        EXPECT_LE(a.y1, atlas.Height()) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(a, WithRim(places[j]))) << i << " overlaps " << j;
    }
}

TEST(CanvasAtlasTest, PlacesKeepTheirRimsApartInsideTheAtlas)
{
    // Sizes as the interface has them: glyph atlases, sliced rounded squares, small signs, a
    // single white texel, in an order that fills shelves of different heights.
    const struct
    {
        int width, height;
    } sizes[] = {{1, 1},     {62, 62}, {256, 256}, {12, 20}, {36, 36},   {256, 512}, {32, 32},
                 {256, 256}, {1, 1},   {100, 3},   {3, 100}, {256, 256}, {62, 62},   {256, 256}};
    CanvasAtlas atlas(512, 64, 2048);
    std::vector<AtlasRect> places;
    for (const auto& size : sizes)
    {
        AtlasRect place;
        ASSERT_TRUE(atlas.Place(size.width, size.height, place)) << size.width << "x" << size.height;
        EXPECT_EQ(size.width, place.width);
        EXPECT_EQ(size.height, place.height);
        places.push_back(place);
    }
    ExpectApart(places, atlas);
}

TEST(CanvasAtlasTest, GrowingKeepsEveryPlaceAndTellsThatCoordinatesMoved)
{
    CanvasAtlas atlas(128, 16, 64);
    AtlasRect first, second;
    ASSERT_TRUE(atlas.Place(10, 10, first));
    const uint64_t generation = atlas.Generation();
    ASSERT_TRUE(atlas.Place(60, 20, second)); // beside it, taller than the atlas was
    EXPECT_EQ(32, atlas.Height());
    EXPECT_NE(generation, atlas.Generation());
    EXPECT_EQ(1, first.x);
    EXPECT_EQ(1, first.y);
    ExpectApart({first, second}, atlas);

    AtlasRect third;
    const uint64_t grown = atlas.Generation();
    ASSERT_TRUE(atlas.Place(10, 10, third)); // fits where it is: nothing moves
    EXPECT_EQ(grown, atlas.Generation());
}

TEST(CanvasAtlasTest, RefusesWhatItCannotHoldAndStartsAfreshWhenCleared)
{
    CanvasAtlas atlas(64, 16, 64);
    AtlasRect place;
    // At most half of the greatest side, rim included.
    EXPECT_TRUE(atlas.Takes(30, 30));
    EXPECT_FALSE(atlas.Takes(31, 30));
    EXPECT_FALSE(atlas.Takes(30, 31));
    EXPECT_FALSE(atlas.Takes(0, 4));
    EXPECT_FALSE(atlas.Place(31, 4, place));

    // Four 30x30 squares (32 with the rim) fill the greatest atlas; a fifth has no room.
    std::vector<AtlasRect> places(4);
    for (AtlasRect& p : places)
        ASSERT_TRUE(atlas.Place(30, 30, p));
    ExpectApart(places, atlas);
    EXPECT_FALSE(atlas.Place(30, 30, place));
    EXPECT_FALSE(atlas.Place(1, 1, place)) << "the top shelf is full to the last texel";

    const uint64_t generation = atlas.Generation();
    atlas.Clear();
    EXPECT_NE(generation, atlas.Generation());
    EXPECT_EQ(16, atlas.Height());
    ASSERT_TRUE(atlas.Place(30, 30, place));
    EXPECT_EQ(1, place.x);
    EXPECT_EQ(1, place.y);
}

} // namespace
