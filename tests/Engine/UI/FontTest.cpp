/*
 * Checks glyph metrics, the glyph texture and the failure path of font loading, using the font in
 * the resources directory. Tests ask an atlas of a given pixel size for glyphs, which it adds to
 * its texture on demand, and MaxCoverage then reads the texels back to prove that ink is there.
 * Glyph positions are texture fractions, so they depend on the current texture size and must be
 * fetched again after growth.
 */
#include "Engine/UI/Font.h"

#include "tests/Engine/UI/UiTestSupport.h"

#include <algorithm>

using namespace Engine;

namespace
{

class FontTest : public Testing::UiTest
{
protected:
    FontTest() { Font::SetResourcesRoot(NAVAL_SOURCE_DIR "/resources"); }

    // The largest alpha inside a glyph's place in the atlas.
    static int MaxCoverage(const FontAtlas& atlas, const GlyphInfo& g)
    {
        const auto& tex = *atlas.Texture();
        // Turns the fraction back into a texel index; adding 0.5 before the cast rounds to the
        // nearest one, so 11.9999 gives 12 and not 11.
        const int x0 = static_cast<int>(g.uv.x * tex.Width() + 0.5f);
        const int y0 = static_cast<int>(g.uv.y * tex.Height() + 0.5f);
        // Stays 0 for a glyph without area, such as a space, because the loops then never run.
        int best = 0;
        for (int y = y0; y < y0 + static_cast<int>(g.size.y); ++y)
            for (int x = x0; x < x0 + static_cast<int>(g.size.x); ++x)
                best = std::max(best, static_cast<int>(tex.GetPixel(x, y) & 0xFFu));
        return best;
    }
};

TEST_F(FontTest, AtlasBuildsFromTheShippedFont)
{
    auto font = Font::Default();
    ASSERT_TRUE(font);
    EXPECT_EQ("DejaVu Sans", font->FamilyName());
    ASSERT_TRUE(Font::DefaultBold());
    EXPECT_NE(font, Font::DefaultBold());

    FontAtlas& atlas = font->Atlas(32);
    EXPECT_GT(atlas.Ascender(), 20.0f);
    EXPECT_LT(atlas.Descender(), 0.0f);
    EXPECT_NEAR(atlas.LineHeight(), atlas.Ascender() - atlas.Descender(), 2.0f); // rounded metrics

    const GlyphInfo a = atlas.Glyph(U'A');
    EXPECT_GT(a.size.x, 10.0f);
    EXPECT_GT(a.size.y, 15.0f);
    EXPECT_GT(a.advance, a.size.x * 0.8f);
    EXPECT_GT(MaxCoverage(atlas, a), 200); // the glyph's ink is in the texture
    const GlyphInfo space = atlas.Glyph(U' ');
    EXPECT_EQ(0.0f, space.size.x);
    EXPECT_GT(space.advance, 0.0f);
    // Below the baseline for 'g', above it for 'A'.
    EXPECT_GT(atlas.Glyph(U'g').size.y, atlas.Glyph(U'g').bearing.y);
    // The letter stands on the baseline, so its whole height lies above it.
    EXPECT_FLOAT_EQ(a.size.y, a.bearing.y);
    // Asked again: the same place, nothing rendered twice.
    const size_t count = atlas.GlyphCount();
    EXPECT_EQ(a.uv, atlas.Glyph(U'A').uv);
    EXPECT_EQ(count, atlas.GlyphCount());
}

TEST_F(FontTest, AtlasGrowsAndKeepsEarlierGlyphs)
{
    FontAtlas& atlas = Font::Default()->Atlas(96);
    const uint64_t generation = atlas.Generation();
    const int height = atlas.Texture()->Height();
    // With the 26 letters and 10 digits below this makes 37 glyphs, enough at size 96 to outgrow
    // the first texture.
    atlas.Glyph(U'A');
    for (char32_t c = U'a'; c <= U'z'; ++c)
        atlas.Glyph(c);
    for (char32_t c = U'0'; c <= U'9'; ++c)
        atlas.Glyph(c);
    ASSERT_GT(atlas.Texture()->Height(), height);
    // The generation changes with the growth, which lets a holder of old coordinates notice that
    // they are stale.
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_GT(MaxCoverage(atlas, atlas.Glyph(U'A')), 200); // at its recomputed texture coordinates
    EXPECT_GT(MaxCoverage(atlas, atlas.Glyph(U'z')), 200);
}

TEST_F(FontTest, MissingFontIsLoggedAndAnswersNull)
{
    EXPECT_EQ(nullptr, Font::Load("/nonexistent/font.ttf"));
    EXPECT_TRUE(m_log.Contains("Cannot load font"));
}

} // namespace
