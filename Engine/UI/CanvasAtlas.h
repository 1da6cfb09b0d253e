#pragma once
// Where the interface's textures sit in the canvas renderer's one shared texture, so that
// graphics of different textures are drawn by one call. Each texture gets a rectangle with a
// rim of GUTTER texels all round, which the renderer fills with copies of the texture's edge
// texels: linear filtering at the texture's edge then reads what clamping to its own edge
// read, never a neighbour. Rectangles go on shelves, left to right, the shelves bottom to top;
// the atlas doubles its height (up to its limit) when it runs out of shelves. Nothing is taken
// out one by one: when the atlas is full, the renderer clears it and places the textures still
// in use again, tallest first. CPU bookkeeping only; no GL here.

#include <cstdint>

namespace Engine
{

// A texture's texels in the atlas: lower-left corner and size, the rim not included.
struct AtlasRect
{
    int x = 0;
    int y = 0;
    int width = 0; // 0: no place
    int height = 0;
};

class CanvasAtlas
{
public:
    static constexpr int GUTTER = 1; // linear filtering reads at most half a texel past an edge

    // `width` and both heights in texels; heights are powers of two, start <= max.
    CanvasAtlas(int width, int startHeight, int maxHeight) noexcept;

    [[nodiscard]] int Width() const noexcept { return m_width; }
    [[nodiscard]] int Height() const noexcept { return m_height; }
    // Moves whenever places handed out before change their texture coordinates (the atlas grew
    // or was cleared).
    [[nodiscard]] uint64_t Generation() const noexcept { return m_generation; }

    // Whether a texture of this size is taken at all: rim included, at most half of the
    // atlas's greatest side each way, so that one big texture cannot crowd out the many
    // small ones it would batch with.
    [[nodiscard]] bool Takes(int width, int height) const noexcept;
    // A place for a texture of width × height texels, growing the atlas if need be; false
    // when it is not taken or there is no room left even at the greatest height.
    [[nodiscard]] bool Place(int width, int height, AtlasRect& out) noexcept;
    // Back to the start height with no places.
    void Clear() noexcept;

private:
    int m_width;
    int m_startHeight;
    int m_maxHeight;
    int m_height;
    int m_shelfX = 0;      // where the next rectangle (rim included) starts on the open shelf
    int m_shelfY = 0;      // the open shelf's bottom
    int m_shelfHeight = 0; // its tallest rectangle, rim included
    uint64_t m_generation = 0;
};

} // namespace Engine
