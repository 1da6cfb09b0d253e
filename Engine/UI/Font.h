#pragma once
// Fonts for interface text: a FreeType face and, per pixel size, a glyph atlas (a canvas
// texture, white with the glyph coverage as alpha) filled as glyphs are first asked for.
// Everything here runs on the CPU, so text is measured and laid out with no GL at all.

#include "Engine/Platform/Screen.h"
#include "Engine/UI/CanvasTexture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace Engine
{

class Font;

struct GlyphInfo
{
    Rect uv;               // texture coordinates in the atlas (0 to 1)
    Vector2 size{0.0f};    // bitmap size, pixels
    Vector2 bearing{0.0f}; // from the pen on the baseline to the bitmap's upper-left corner, pixels (y up)
    float advance = 0.0f;  // pen movement, pixels
};

class FontAtlas
{
public:
    FontAtlas(Font& font, int pixelSize);

    [[nodiscard]] int PixelSize() const noexcept { return m_pixelSize; }
    [[nodiscard]] float Ascender() const noexcept { return m_ascender; }
    [[nodiscard]] float Descender() const noexcept { return m_descender; } // negative: below the baseline
    [[nodiscard]] float LineHeight() const noexcept { return m_lineHeight; }
    // The glyph of a code point, rendered into the atlas on first use (a missing glyph is the
    // font's replacement box).
    const GlyphInfo& Glyph(char32_t codePoint);
    [[nodiscard]] const std::shared_ptr<CanvasTexture>& Texture() const noexcept { return m_texture; }
    // Bumped when the atlas grows: texture coordinates handed out before are stale.
    [[nodiscard]] uint64_t Generation() const noexcept { return m_generation; }
    [[nodiscard]] size_t GlyphCount() const noexcept { return m_glyphs.size(); }

private:
    void Grow();

    Font* m_font;
    int m_pixelSize;
    float m_ascender = 0.0f;
    float m_descender = 0.0f;
    float m_lineHeight = 0.0f;
    std::shared_ptr<CanvasTexture> m_texture;
    std::unordered_map<char32_t, GlyphInfo> m_glyphs;
    struct Placed
    {
        int x, y, w, h;
    };
    std::unordered_map<char32_t, Placed> m_placed; // pixel places, to recompute uvs after growing
    int m_shelfX = 1;
    int m_shelfY = 1;
    int m_shelfHeight = 0;
    uint64_t m_generation = 0;
};

class Font
{
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads once per path; null (and an error logged) when the file is not a usable font.
    [[nodiscard]] static std::shared_ptr<Font> Load(const std::filesystem::path& path);
    // The shipped DejaVu Sans (regular and bold) under the resources folder.
    [[nodiscard]] static std::shared_ptr<Font> Default();
    [[nodiscard]] static std::shared_ptr<Font> DefaultBold();
    // The folder that holds "Fonts/"; "resources" (or $NAVAL_RESOURCES) unless set.
    static void SetResourcesRoot(std::filesystem::path root);
    [[nodiscard]] static std::filesystem::path ResourcesRoot();

    [[nodiscard]] const std::string& FamilyName() const noexcept { return m_familyName; }
    // The atlas for one pixel size (at least 1), created on first use.
    FontAtlas& Atlas(int pixelSize);

private:
    friend class FontAtlas;
    Font() = default;

    void* m_face = nullptr; // FT_Face, kept out of the header
    std::string m_familyName;
    std::map<int, std::unique_ptr<FontAtlas>> m_atlases;
};

} // namespace Engine
