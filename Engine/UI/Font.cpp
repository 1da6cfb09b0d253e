/*
 * Loads font faces through FreeType and turns code points into glyph images packed in one texture
 * per pixel size. Font::Load shares a face between callers that give the same path, and
 * FontAtlas::Glyph renders, packs and remembers a glyph on its first request. The atlases of a
 * font share its one face, so each sets its own pixel size before loading a glyph. When the
 * texture gets taller, Grow recomputes the stored coordinates and raises the generation, so
 * callers can tell that their copies are out of date.
 */
#include "Engine/UI/Font.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Engine
{
namespace
{

FT_Library Library()
{
    // One library for the process; fonts live as long as the program.
    static FT_Library library = []
    {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            Log::Error("[Fonts] FreeType could not be initialised");
        return lib;
    }();
    return library;
}

std::filesystem::path& RootSetting()
{
    // The game's resources folder, wherever the program runs from.
    static std::filesystem::path root = Resources::Root();
    return root;
}

// Weak entries let a font be freed once its last user drops it; Load then replaces the expired
// entry on the next request.
std::map<std::filesystem::path, std::weak_ptr<Font>>& LoadedFonts()
{
    static std::map<std::filesystem::path, std::weak_ptr<Font>> fonts;
    return fonts;
}

constexpr int ATLAS_START_SIZE = 256;
constexpr int ATLAS_MAX_SIZE = 4096;
constexpr int GLYPH_PADDING = 1; // keeps linear filtering from bleeding between glyphs

} // namespace

Font::~Font()
{
    // The atlases hold a plain pointer to this font and render through its face, so they go before
    // the face is released.
    m_atlases.clear();
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path)
{
    // The key is the path as written: a relative and an absolute path to one file load two fonts.
    auto& loaded = LoadedFonts();
    if (auto it = loaded.find(path); it != loaded.end())
        if (auto font = it->second.lock())
            return font;
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, path.string().c_str(), 0, &face) != 0)
    {
        Log::Error("[Fonts] Cannot load font " + path.string());
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->m_face = face;
    font->m_familyName = face->family_name ? face->family_name : "";
    loaded[path] = font;
    return font;
}

std::shared_ptr<Font> Font::Default()
{
    // A failed load leaves this null and is tried again on the next call. A loaded font is kept,
    // so a later SetResourcesRoot does not replace it.
    static std::shared_ptr<Font> font;
    if (!font)
        font = Load(ResourcesRoot() / "Fonts" / "DejaVuSans.ttf");
    return font;
}

std::shared_ptr<Font> Font::DefaultBold()
{
    static std::shared_ptr<Font> font;
    if (!font)
        font = Load(ResourcesRoot() / "Fonts" / "DejaVuSans-Bold.ttf");
    return font;
}

void Font::SetResourcesRoot(std::filesystem::path root)
{
    RootSetting() = std::move(root);
}

std::filesystem::path Font::ResourcesRoot()
{
    return RootSetting();
}

FontAtlas& Font::Atlas(int pixelSize)
{
    // Sizes are forced into 1 to 512, so 0 gives the atlas of size 1.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto& atlas = m_atlases[pixelSize];
    if (!atlas)
        atlas = std::make_unique<FontAtlas>(*this, pixelSize);
    return *atlas;
}

FontAtlas::FontAtlas(Font& font, int pixelSize)
    : m_font(&font), m_pixelSize(pixelSize),
      m_texture(std::make_shared<CanvasTexture>(ATLAS_START_SIZE, ATLAS_START_SIZE, 0xFFFFFF00u))
{
    auto face = static_cast<FT_Face>(font.m_face);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType gives these in 1/64 pixel: an ascender of 1216 is 19 pixels.
    m_ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    m_descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    m_lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
}

void FontAtlas::Grow()
{
    // The width stays fixed and the height doubles up to the maximum, so glyphs keep their pixel
    // places and only their coordinates change: at y 64, v goes from 0.25 to 0.125 when 256
    // becomes 512.
    const int width = m_texture->Width();
    const int height = std::min(m_texture->Height() * 2, ATLAS_MAX_SIZE);
    m_texture->Resize(width, height, 0xFFFFFF00u); // white, so that filtering at glyph edges stays white
    for (auto& [code, place] : m_placed)
    {
        GlyphInfo& g = m_glyphs[code];
        g.uv = {static_cast<float>(place.x) / width, static_cast<float>(place.y) / height,
                static_cast<float>(place.w) / width, static_cast<float>(place.h) / height};
    }
    ++m_generation;
}

const GlyphInfo& FontAtlas::Glyph(char32_t codePoint)
{
    if (auto it = m_glyphs.find(codePoint); it != m_glyphs.end())
        return it->second;

    auto face = static_cast<FT_Face>(m_font->m_face);
    // Another atlas of the same font may have left its own size on the face.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m_pixelSize));
    GlyphInfo info;
    // The empty entry is stored too, so a code point that fails is not tried again.
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0)
        return m_glyphs[codePoint] = info;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    info.advance = static_cast<float>(slot->advance.x) / 64.0f;
    info.bearing = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
    info.size = {static_cast<float>(w), static_cast<float>(h)};

    if (w > 0 && h > 0)
    {
        // Shelf packing: left to right, a new shelf when the row is full, grow when out of rows.
        if (m_shelfX + w + GLYPH_PADDING > m_texture->Width())
        {
            // In a 256 wide texture, a 20 pixel glyph at x 240 would need 261, so it starts the
            // next shelf.
            m_shelfX = GLYPH_PADDING;
            m_shelfY += m_shelfHeight + GLYPH_PADDING;
            m_shelfHeight = 0;
        }
        // Growing comes before the coordinates are worked out below, so that they use the final
        // height.
        while (m_shelfY + h + GLYPH_PADDING > m_texture->Height() && m_texture->Height() < ATLAS_MAX_SIZE)
            Grow();
        if (m_shelfY + h + GLYPH_PADDING > m_texture->Height() || w + 2 * GLYPH_PADDING > m_texture->Width())
        {
            Log::Warning("[Fonts] Glyph atlas full");
            return m_glyphs[codePoint] = info;
        }
        // FreeType rows run top to bottom; the texture's run bottom to top.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4u);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
            {
                // Rows are pitch bytes apart, which can differ from the glyph's width.
                const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col];
                uint8_t* p = rgba.data() + (static_cast<size_t>(h - 1 - row) * w + col) * 4u;
                p[0] = p[1] = p[2] = 255;
                p[3] = coverage;
            }
        m_texture->Write(m_shelfX, m_shelfY, w, h, rgba.data());
        m_placed[codePoint] = {m_shelfX, m_shelfY, w, h};
        const float tw = static_cast<float>(m_texture->Width());
        const float th = static_cast<float>(m_texture->Height());
        info.uv = {m_shelfX / tw, m_shelfY / th, w / tw, h / th};
        m_shelfX += w + GLYPH_PADDING;
        m_shelfHeight = std::max(m_shelfHeight, h);
    }
    return m_glyphs[codePoint] = info;
}

} // namespace Engine
