/*
 * Turns a UTF-8 string into placed glyphs and inline sprites, and those into quads. Layout works
 * in stages: it decodes the string, cuts it into tokens with a width each, gathers the tokens into
 * lines, then places the lines by the alignment. OnPopulateMesh draws that result, and the setters
 * only store a value and mark the vertices dirty. The atlas is picked by the rounded font size
 * throughout, and its generation is kept with the mesh so that MeshOutdated can compare it later.
 */
#include "Engine/UI/Text.h"

#include "Engine/UI/Font.h"
#include "Engine/UI/RectTransform.h"

#include <cmath>

namespace Engine
{

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const auto b = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the number of continuation bytes; -1 marks a byte
        // that cannot start a sequence, such as a stray continuation byte.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end of the string is refused here, so the loop below never
        // reads past the end.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0))
        {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
        // bytes. C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k)
        {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = ok && (c >> 6) == 0x2;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // After a bad sequence only the lead byte is skipped, so a valid character right behind it
        // is still decoded.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

Text::Text() : m_font(Font::Default())
{
    SetRaycastTarget(false); // labels should not swallow presses meant for what is under them
}

void Text::SetText(std::string text)
{
    // Setting the same string again costs a comparison and no new mesh.
    if (text != m_text)
    {
        m_text = std::move(text);
        SetVerticesDirty();
    }
}

void Text::SetFontSize(float size)
{
    // Zero, negative and NaN sizes all fail the comparison and become 1.
    m_fontSize = size > 0.0f ? size : 1.0f;
    SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor alignment)
{
    m_alignment = alignment;
    SetVerticesDirty();
}

void Text::SetWrap(bool wrap)
{
    m_wrap = wrap;
    SetVerticesDirty();
}

void Text::SetOutline(const Color& color, float width)
{
    m_outlineColor = color;
    m_outlineWidth = std::max(0.0f, width);
    SetVerticesDirty();
}

void Text::SetLineSpacing(float spacing)
{
    m_lineSpacing = spacing;
    SetVerticesDirty();
}

void Text::SetFont(std::shared_ptr<Font> font)
{
    m_font = std::move(font);
    SetVerticesDirty();
}

void Text::SetSprites(std::span<const Sprite> sprites)
{
    // Tags are matched to this list during layout, so a shorter list can turn a tag that showed a
    // sprite back into plain text.
    m_sprites.assign(sprites.begin(), sprites.end());
    SetVerticesDirty();
}

std::shared_ptr<const CanvasTexture> Text::MainTexture() const
{
    if (!m_font)
        return nullptr;
    return m_font->Atlas(static_cast<int>(std::lround(m_fontSize))).Texture();
}

bool Text::MeshOutdated() const
{
    // True when the atlas generation differs from the one OnPopulateMesh stored, which means the
    // cached texture coordinates may no longer fit. Without a font there is nothing to compare.
    return m_font &&
           m_font->Atlas(static_cast<int>(std::lround(m_fontSize))).Generation() != m_atlasGeneration;
}

namespace
{

// One unit of layout. A sprite has its index set and code point 0; the advance is already scaled
// to canvas units.
struct Token
{
    char32_t codePoint = 0;
    int spriteIndex = -1;
    float advance = 0.0f;
};

// Only blanks and tabs separate words; a no-break space counts as part of its word.
bool IsSpace(const Token& t)
{
    return t.spriteIndex < 0 && (t.codePoint == U' ' || t.codePoint == U'\t');
}

// "<sprite=N>" at position i: answers N and the tag's length, or nothing.
bool ParseSpriteTag(const std::u32string& s, size_t i, int& index, size_t& length)
{
    static const std::u32string OPEN = U"<sprite=";
    if (s.compare(i, OPEN.size(), OPEN) != 0)
        return false;
    size_t j = i + OPEN.size();
    int value = 0;
    const size_t digitsStart = j;
    // At most six digits are read, so the value cannot overflow; a seventh digit then fails the
    // test for the closing bracket.
    while (j < s.size() && s[j] >= U'0' && s[j] <= U'9' && j - digitsStart < 6)
        value = value * 10 + static_cast<int>(s[j++] - U'0');
    if (j == digitsStart || j >= s.size() || s[j] != U'>')
        return false;
    index = value;
    // For "<sprite=12>" the opening is 8 long and j stops at 10, so the length is 11. Both outputs
    // are written only on success.
    length = j + 1 - i;
    return true;
}

} // namespace

// Without a font or a rectangle the result has no lines at all, whereas an empty string still
// gives one empty line with its height.
TextLayout Text::Layout() const
{
    TextLayout layout;
    const RectTransform* rectTransform = GetRectTransform();
    if (!m_font || !rectTransform)
        return layout;
    const Rect rect = rectTransform->LocalRect();
    FontAtlas& atlas = m_font->Atlas(static_cast<int>(std::lround(m_fontSize)));
    // Atlas metrics are in the atlas's own pixel size, and k brings them to the exact font size.
    // With size 14.4 and an atlas of 14 pixels, k is about 1.029.
    const float k = m_fontSize / static_cast<float>(atlas.PixelSize());
    const float ascender = atlas.Ascender() * k;
    const float descender = atlas.Descender() * k;
    const float lineHeight = atlas.LineHeight() * k * m_lineSpacing;

    // Tokens: glyphs, sprites, and line breaks (code point '\n').
    const std::u32string text = DecodeUtf8(m_text);
    // Pooled scratch lists: a text that changes in a frame lays itself out again.
    std::vector<Token, PoolAllocator<Token>> tokens;
    for (size_t i = 0; i < text.size();)
    {
        int spriteIndex = -1;
        size_t length = 0;
        if (ParseSpriteTag(text, i, spriteIndex, length) && spriteIndex < static_cast<int>(m_sprites.size()))
        {
            const Vector2 size = m_sprites[static_cast<size_t>(spriteIndex)].Size();
            const float height = ascender - descender;
            // The width follows the sprite's aspect: 32 by 16 in a text 20 high advances 40. A
            // sprite of no height is given a square instead of a division by zero.
            tokens.push_back({0, spriteIndex, size.y > 0.0f ? height * size.x / size.y : height});
            i += length;
            continue;
        }
        const char32_t cp = text[i++];
        tokens.push_back({cp, -1, cp == U'\n' ? 0.0f : atlas.Glyph(cp).advance * k});
    }

    // Greedy word wrapping: a word that does not fit starts a new line, unless it is the first.
    using Indices = std::vector<size_t, PoolAllocator<size_t>>;
    // Lines hold token indices, and widths runs parallel to them. Both start with one entry, so
    // back() is valid from the first token on.
    std::vector<Indices, PoolAllocator<Indices>> lines(1);
    std::vector<float, PoolAllocator<float>> widths(1, 0.0f);
    float pen = 0.0f;
    auto endLine = [&]
    {
        lines.emplace_back();
        widths.push_back(0.0f);
        pen = 0.0f;
    };
    for (size_t i = 0; i < tokens.size();)
    {
        const Token& t = tokens[i];
        if (t.spriteIndex < 0 && t.codePoint == U'\n')
        {
            endLine();
            ++i;
            continue;
        }
        if (IsSpace(t))
        {
            // With wrapping on, blanks at the start of a line are dropped, so a wrapped line
            // begins flush; without it they are kept as indentation.
            if (pen > 0.0f || !m_wrap)
            {
                lines.back().push_back(i);
                pen += t.advance;
            }
            ++i;
            continue;
        }
        // A word runs to the next blank or line break; sprites inside it count as letters and are
        // not split from their neighbours.
        size_t end = i;
        float wordWidth = 0.0f;
        while (end < tokens.size() && !IsSpace(tokens[end]) &&
               !(tokens[end].spriteIndex < 0 && tokens[end].codePoint == U'\n'))
            wordWidth += tokens[end++].advance;
        // In a width of 100, a word of 40 at pen 70 would reach 110 and moves down. A word wider
        // than the rectangle is not broken and sticks out.
        if (m_wrap && pen > 0.0f && pen + wordWidth > rect.width)
            endLine();
        for (; i < end; ++i)
            lines.back().push_back(i);
        pen += wordWidth;
        // Only words update the width, so trailing blanks do not shift centred or right-aligned
        // lines.
        widths.back() = pen;
    }

    const float total = static_cast<float>(lines.size()) * lineHeight;
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, which gives row 1 and
    // column 2.
    const int row = static_cast<int>(m_alignment) / 3; // 0 upper, 1 middle, 2 lower
    const int column = static_cast<int>(m_alignment) % 3;
    // The y axis points up and top is the upper edge of the first line. For a rectangle from -50
    // to 50 and a total of 40 it is 50, 20 or -10.
    const float top = row == 0   ? rect.y + rect.height
                      : row == 1 ? rect.y + rect.height * 0.5f + total * 0.5f
                                 : rect.y + total;
    for (size_t l = 0; l < lines.size(); ++l)
    {
        TextLine line;
        line.firstItem = layout.items.size();
        line.width = widths[l];
        line.baseline = top - ascender - static_cast<float>(l) * lineHeight;
        // A line wider than the rectangle makes the spare width negative, so a centred one
        // overflows equally on both sides.
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                : rect.x + rect.width - line.width;
        for (size_t index : lines[l])
        {
            const Token& t = tokens[index];
            TextItem item;
            item.codePoint = t.codePoint;
            item.spriteIndex = t.spriteIndex;
            if (t.spriteIndex >= 0)
            {
                item.rect = {x, line.baseline + descender, t.advance, ascender - descender};
                item.uv = m_sprites[static_cast<size_t>(t.spriteIndex)].UvRect();
            }
            else
            {
                const GlyphInfo& g = atlas.Glyph(t.codePoint);
                // The vertical bearing is the glyph's top above the baseline, so subtracting the
                // height gives its bottom: 10 - 12 puts it 2 below.
                item.rect = {x + g.bearing.x * k, line.baseline + (g.bearing.y - g.size.y) * k, g.size.x * k,
                             g.size.y * k};
                item.uv = g.uv;
            }
            // Blanks are stored as items too, so itemCount includes them; drawing skips their
            // empty rectangles.
            layout.items.push_back(item);
            x += t.advance;
        }
        line.itemCount = layout.items.size() - line.firstItem;
        layout.preferredSize.x = std::max(layout.preferredSize.x, line.width);
        layout.lines.push_back(line);
    }
    layout.preferredSize.y = total;
    return layout;
}

void Text::OnPopulateMesh(VertexHelper& vh)
{
    const TextLayout layout = Layout();
    const Color32 color = Color32::From(GetColor());
    const Color32 white{255, 255, 255, GetColor().a > 0.0f ? color.a : uint8_t{0}};
    // Glyphs first in the atlas run, then the sprites, each in its own texture. An outline is
    // the glyphs drawn first in its colour, shifted to the eight points around them.
    if (m_outlineWidth > 0.0f)
    {
        // The two alphas multiply, so the rim fades with the text: 0.5 of 0.5 is 0.25, stored as
        // 64.
        const Color32 rim = Color32::From(m_outlineColor.WithAlpha(m_outlineColor.a * GetColor().a));
        const float w = m_outlineWidth;
        const float offsets[8][2] = {{-w, 0}, {w, 0}, {0, -w}, {0, w}, {-w, -w}, {w, -w}, {-w, w}, {w, w}};
        // Every shifted copy goes in before any fill, so the rim of one glyph cannot cover its
        // neighbour. An outlined glyph costs nine quads.
        for (const auto& offset : offsets)
            for (const TextItem& item : layout.items)
                if (item.spriteIndex < 0 && item.rect.width > 0.0f && item.rect.height > 0.0f)
                    vh.AddQuad(
                        {item.rect.x + offset[0], item.rect.y + offset[1], item.rect.width, item.rect.height},
                        item.uv, rim);
    }
    for (const TextItem& item : layout.items)
        if (item.spriteIndex < 0 && item.rect.width > 0.0f && item.rect.height > 0.0f)
            vh.AddQuad(item.rect, item.uv, color);
    for (const TextItem& item : layout.items)
        if (item.spriteIndex >= 0)
        {
            const auto& texture = m_sprites[static_cast<size_t>(item.spriteIndex)].texture;
            // A null texture would mean the graphic's own, here the glyph atlas, so a sprite
            // without one is drawn with the white texture.
            vh.SetTexture(texture ? texture : CanvasTexture::White());
            vh.AddQuad(item.rect, item.uv, white); // sprites keep their own colours
        }
    if (m_font)
        m_atlasGeneration = m_font->Atlas(static_cast<int>(std::lround(m_fontSize))).Generation();
}

} // namespace Engine
