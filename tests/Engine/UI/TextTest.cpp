/*
 * Checks how text becomes laid-out lines and then quads: wrapping, alignment, sprite tags, UTF-8
 * decoding and outlines. Tests set properties on one label and read either Layout, which gives
 * lines and items with their rectangles, or PopulateMesh, which gives the vertices and texture
 * runs built for drawing. Expected widths and baselines come from the same size 20 font atlas, so
 * they hold whatever the exact metrics are. A line refers to its items by first index and count.
 */
#include "Engine/UI/Text.h"

#include "Engine/UI/Font.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <string>

using namespace Engine;

namespace
{

class TextTest : public Testing::UiTest
{
protected:
    TextTest()
    {
        Font::SetResourcesRoot(NAVAL_SOURCE_DIR "/resources");
        Canvas& canvas = MakeCanvas();
        m_text = &MakeElement(canvas, {100, 100, 200, 100}, "Label").AddComponent<Text>();
        m_text->SetFontSize(20.0f);
    }

    float Advance(char32_t c) { return Font::Default()->Atlas(20).Glyph(c).advance; }
    // Adds up plain advances with no kerning, the measure that the wrapping and alignment checks
    // rely on.
    float Width(std::u32string_view word)
    {
        float w = 0.0f;
        for (char32_t c : word)
            w += Advance(c);
        return w;
    }
    // The code points of one laid-out line.
    static std::u32string LineText(const TextLayout& layout, size_t line)
    {
        // Sprites have no character of their own to show, so each appears as '#' in the result.
        std::u32string s;
        const TextLine& l = layout.lines[line];
        for (size_t i = l.firstItem; i < l.firstItem + l.itemCount; ++i)
            s.push_back(layout.items[i].spriteIndex >= 0 ? U'#' : layout.items[i].codePoint);
        return s;
    }

    Text* m_text;
};

TEST_F(TextTest, WordsWrapGreedilyAtTheRectangleWidth)
{
    const std::u32string words[] = {U"alpha", U"beta", U"gamma", U"delta", U"epsilon", U"zeta"};
    m_text->SetText("alpha beta gamma delta epsilon zeta");
    for (float width : {120.0f, 200.0f, 330.0f})
    {
        m_text->GetComponent<RectTransform>()->SetSizeDelta({width, 100});
        const TextLayout layout = m_text->Layout();
        // At least two lines, or the width would not have tested wrapping at all.
        ASSERT_GE(layout.lines.size(), 2u) << width;
        // Carries on from line to line, so a word that is lost, repeated or out of order breaks
        // the match.
        size_t word = 0;
        for (size_t l = 0; l < layout.lines.size(); ++l)
        {
            const std::u32string line = LineText(layout, l);
            EXPECT_LE(layout.lines[l].width, width) << "line " << l << " at width " << width;
            // The line holds whole words in order, and the next word would not have fitted.
            size_t at = 0;
            while (word < std::size(words) && line.compare(at, words[word].size(), words[word]) == 0)
                at += words[word++].size() + 1;
            // Each matched word also counts one space after it. For "alpha beta" that gives 6 + 5
            // = 11 against a length of 10, so equality would be too strict; a smaller value means
            // that part of the line matched no word.
            EXPECT_GE(at, line.size()) << "line " << l << " at width " << width;
            // The last line has no next word that could have been too wide for it.
            if (word < std::size(words) && l + 1 < layout.lines.size())
            {
                EXPECT_GT(layout.lines[l].width + Advance(U' ') + Width(words[word]), width);
            }
        }
        // All six words must have been found by the end, so none was dropped at a break.
        EXPECT_EQ(std::size(words), word) << width;
    }
}

TEST_F(TextTest, LineBreaksAndNoWrap)
{
    m_text->SetWrap(false);
    m_text->SetText("a long line that does not fit in two hundred units");
    TextLayout layout = m_text->Layout();
    ASSERT_EQ(1u, layout.lines.size());
    // The line runs past the rectangle's width of 200 instead of being cut or broken.
    EXPECT_GT(layout.lines[0].width, 200.0f);

    m_text->SetText("one\ntwo\n\nfour");
    layout = m_text->Layout();
    ASSERT_EQ(4u, layout.lines.size());
    EXPECT_EQ(U"two", LineText(layout, 1));
    // Two breaks in a row leave an empty line, which still takes up its height in the total below.
    EXPECT_EQ(0u, layout.lines[2].itemCount);
    const float lineHeight = Font::Default()->Atlas(20).LineHeight();
    // With y going up, each following baseline is lower, so the first minus the second is
    // positive.
    EXPECT_FLOAT_EQ(lineHeight, layout.lines[0].baseline - layout.lines[1].baseline);
    EXPECT_FLOAT_EQ(4 * lineHeight, layout.preferredSize.y);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle)
{
    m_text->SetText("Hi");
    const Rect r = m_text->GetComponent<RectTransform>()->LocalRect();
    const float width = Width(U"Hi");
    const FontAtlas& atlas = Font::Default()->Atlas(20);
    struct Case
    {
        TextAnchor anchor;
        float lineLeft;
        float baseline;
    };
    // The height of the whole text block, which here is a single line.
    const float total = atlas.LineHeight();
    // Each baseline is the top of the block minus the ascender. That top is the rectangle's upper
    // edge, its middle plus half the block, or its lower edge plus the whole block.
    const Case cases[] = {
        {TextAnchor::UpperLeft, r.x, r.y + r.height - atlas.Ascender()},
        {TextAnchor::MiddleCenter, r.x + (r.width - width) / 2,
         r.y + r.height / 2 + total / 2 - atlas.Ascender()},
        {TextAnchor::LowerRight, r.x + r.width - width, r.y + total - atlas.Ascender()},
    };
    for (const Case& c : cases)
    {
        m_text->SetAlignment(c.anchor);
        const TextLayout layout = m_text->Layout();
        ASSERT_EQ(1u, layout.lines.size());
        EXPECT_NEAR(c.baseline, layout.lines[0].baseline, 1e-3f) << static_cast<int>(c.anchor);
        const GlyphInfo h = Font::Default()->Atlas(20).Glyph(U'H');
        // A glyph's quad starts at its left bearing and not at the pen position, so the bearing is
        // added to the line's left edge.
        EXPECT_NEAR(c.lineLeft + h.bearing.x, layout.items[0].rect.x, 1e-3f) << static_cast<int>(c.anchor);
    }
}

TEST_F(TextTest, SpriteTagIsReplacedByASpriteQuad)
{
    auto icon = std::make_shared<CanvasTexture>(32, 16, 0xFF0000FFu);
    m_text->SetSprites({Sprite::FromTexture(icon)});
    m_text->SetText("Cost <sprite=0> 5");
    const TextLayout layout = m_text->Layout();
    ASSERT_EQ(1u, layout.lines.size());
    EXPECT_EQ(U"Cost # 5", LineText(layout, 0));
    // "Cost" and the space take items 0 to 4, so the sprite is item 5, the second space 6 and the
    // digit 7.
    const TextItem& sprite = layout.items[5];
    ASSERT_EQ(0, sprite.spriteIndex);
    const FontAtlas& atlas = Font::Default()->Atlas(20);
    EXPECT_FLOAT_EQ(atlas.Ascender() - atlas.Descender(), sprite.rect.height);
    // The image is 32 x 16, so at the line's height it becomes twice as wide as high.
    EXPECT_FLOAT_EQ(2.0f * sprite.rect.height, sprite.rect.width); // the sprite's aspect
    EXPECT_EQ((Rect{0, 0, 1, 1}), sprite.uv);
    // The next glyph starts after the sprite's width.
    EXPECT_NEAR(sprite.rect.x + sprite.rect.width + Advance(U' '),
                layout.items[7].rect.x - Font::Default()->Atlas(20).Glyph(U'5').bearing.x, 1e-3f);

    // The stream: glyph quads in the atlas, then the sprite quad in its own texture.
    VertexHelper vh;
    m_text->PopulateMesh(vh);
    // Four letters, one digit and one sprite make six quads of four vertices.
    EXPECT_EQ(6 * 4, vh.VertexCount()); // "Cost" and "5" (spaces draw nothing) and the sprite
    const auto runs = vh.Runs();
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(nullptr, runs[0].texture); // the text's own: the atlas
    // Five glyph quads with two triangles each: 5 * 6 = 30 indices.
    EXPECT_EQ(30u, runs[0].indexCount);
    EXPECT_EQ(icon, runs[1].texture);
    EXPECT_EQ(6u, runs[1].indexCount);
    EXPECT_EQ(m_text->MainTexture(), Font::Default()->Atlas(20).Texture());
}

TEST_F(TextTest, TagWithoutSuchSpriteStaysText)
{
    m_text->SetText("<sprite=2>");
    // The list has one sprite, index 0, so index 2 is out of range and the tag stays as written.
    // The text is set first, so the outcome must not depend on that order.
    m_text->SetSprites({Sprite::FromTexture(CanvasTexture::White())});
    const TextLayout layout = m_text->Layout();
    ASSERT_EQ(1u, layout.lines.size());
    EXPECT_EQ(U"<sprite=2>", LineText(layout, 0));
}

TEST_F(TextTest, Utf8IsDecodedAndBadBytesReplaced)
{
    // Sequences of one, two, three and four bytes, in that order.
    EXPECT_EQ(U"Aé€😀", DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(U"a\uFFFDb", DecodeUtf8("a\xFF"
                                      "b"));
    EXPECT_EQ(U"\uFFFD\uFFFD", DecodeUtf8("\xE2\x82")); // cut short: each byte replaced
}

} // namespace

namespace
{

// An outline draws every glyph eight more times around itself, first and in its colour, with
// the text's own alpha; the glyphs themselves come last, unchanged.
TEST_F(TextTest, AnOutlineRingsEveryGlyphBeneathIt)
{
    m_text->SetText("Hi 7");
    m_text->SetColor({1.0f, 0.4f, 0.2f, 0.5f});
    VertexHelper plain;
    m_text->PopulateMesh(plain);
    const int glyphVertices = plain.VertexCount();
    // Three visible glyphs; the space adds no quad.
    ASSERT_EQ(3 * 4, glyphVertices);

    m_text->SetOutline({0.0f, 0.0f, 0.1f, 0.8f}, 2.0f);
    VertexHelper ringed;
    m_text->PopulateMesh(ringed);
    // Eight ring copies and the glyphs themselves make nine sets, 108 vertices in all.
    ASSERT_EQ(9 * glyphVertices, ringed.VertexCount());
    const auto& v = ringed.Vertices();
    const auto& p = plain.Vertices();
    for (int i = 0; i < 8 * glyphVertices; ++i)
    {
        // The text has full red and the outline none, so a red of 0 shows that the vertex belongs
        // to the ring.
        EXPECT_EQ(0, v[static_cast<size_t>(i)].color.r) << i;
        EXPECT_EQ(Color32::From({0.0f, 0.0f, 0.1f, 0.4f}).a, v[static_cast<size_t>(i)].color.a)
            << "0.8 x 0.5";
    }
    // The first ring copy is shifted left by the width; the last copies are the glyphs.
    EXPECT_NEAR(p[0].position.x - 2.0f, v[0].position.x, 1e-4f);
    EXPECT_NEAR(p[0].position.y, v[0].position.y, 1e-4f);
    for (int i = 0; i < glyphVertices; ++i)
    {
        // The glyphs start after the eight copies, at vertex 8 * 12 = 96, which draws them over
        // the outline.
        const UIVertex& glyph = v[static_cast<size_t>(8 * glyphVertices + i)];
        EXPECT_EQ(p[static_cast<size_t>(i)].position, glyph.position);
        EXPECT_EQ(p[static_cast<size_t>(i)].color.r, glyph.color.r);
    }
    // The colour is opaque here, so the zero width alone has to switch the outline off.
    m_text->SetOutline({0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    VertexHelper none;
    m_text->PopulateMesh(none);
    EXPECT_EQ(glyphVertices, none.VertexCount()) << "width 0 draws no rim";
}

} // namespace
