#pragma once
// A text graphic: a string in a font at a size, a colour, an alignment inside its rectangle,
// optional word wrapping at the rectangle's width, and inline sprites written as
// "<sprite=N>" (N indexes the text's sprite list; the sprite spans the font's ascender to
// descender, its width by its aspect; a tag with no such sprite stays text). Layout is computed
// on the CPU from the glyph atlas, so it can be
// measured with no GL.

#include "Engine/Core/BlockPool.h"
#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Graphic.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

class Font;

enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// One laid-out line: its items and its width, canvas units.
struct TextLine
{
    size_t firstItem = 0;
    size_t itemCount = 0;
    float width = 0.0f;
    float baseline = 0.0f; // y of the baseline relative to the pivot
};

// A glyph or an inline sprite placed relative to the element's pivot.
struct TextItem
{
    Rect rect; // where it is drawn (empty for spaces)
    Rect uv;   // in the atlas, or in the sprite's texture
    char32_t codePoint = 0;
    int spriteIndex = -1; // >= 0: an inline sprite
};

struct TextLayout
{
    // In the block pool: a text whose string changes lays itself out again, mid-match.
    std::vector<TextItem, PoolAllocator<TextItem>> items;
    std::vector<TextLine, PoolAllocator<TextLine>> lines;
    Vector2 preferredSize{0.0f}; // the widest line and the height of all lines
};

class Text : public Graphic
{
public:
    Text();

    [[nodiscard]] const std::string& GetText() const noexcept { return m_text; }
    void SetText(std::string text);
    [[nodiscard]] float FontSize() const noexcept { return m_fontSize; }
    void SetFontSize(float size);
    [[nodiscard]] TextAnchor Alignment() const noexcept { return m_alignment; }
    void SetAlignment(TextAnchor alignment);
    [[nodiscard]] bool WrapsWords() const noexcept { return m_wrap; }
    void SetWrap(bool wrap);
    void SetLineSpacing(float spacing); // a multiple of the font's line height
    // A rim of `color` around the glyphs, `width` canvas units wide (0: none), so that a text
    // reads over any background. Its alpha follows the text's own alpha.
    void SetOutline(const Color& color, float width);
    [[nodiscard]] float OutlineWidth() const noexcept { return m_outlineWidth; }
    void SetFont(std::shared_ptr<Font> font);
    [[nodiscard]] const std::shared_ptr<Font>& GetFont() const noexcept { return m_font; }
    // Copied into the text's own list (in the block pool: a ship's cost label sets its sign).
    void SetSprites(std::span<const Sprite> sprites);
    void SetSprites(std::initializer_list<Sprite> sprites) { SetSprites({sprites.begin(), sprites.size()}); }
    [[nodiscard]] std::span<const Sprite> Sprites() const noexcept { return m_sprites; }

    // The layout for the current rectangle (no GL needed).
    [[nodiscard]] TextLayout Layout() const;
    [[nodiscard]] std::shared_ptr<const CanvasTexture> MainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    [[nodiscard]] bool MeshOutdated() const override;

private:
    std::string m_text;
    std::shared_ptr<Font> m_font;
    float m_fontSize = 14.0f;
    float m_lineSpacing = 1.0f;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;
    Color m_outlineColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
    float m_outlineWidth = 0.0f; // canvas units
    std::vector<Sprite, PoolAllocator<Sprite>> m_sprites;
    mutable uint64_t m_atlasGeneration = 0; // of the atlas the cached stream used
};

// UTF-8 to code points; malformed bytes become U+FFFD.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);

} // namespace Engine
