/*
 * Packs rectangles using only the open shelf's corner and height, with no list of what was placed.
 * Place wraps to a new shelf, then grows the atlas, then hands out the spot.
 */
#include "Engine/UI/CanvasAtlas.h"

#include <algorithm>

namespace Engine
{

CanvasAtlas::CanvasAtlas(int width, int startHeight, int maxHeight) noexcept
    : m_width(width), m_startHeight(startHeight), m_maxHeight(std::max(startHeight, maxHeight)),
      m_height(startHeight)
{
}

bool CanvasAtlas::Takes(int width, int height) const noexcept
{
    // With a width and greatest height of 2048 this is 1024, so the largest texture side taken is
    // 1022 plus its rim.
    const int largest = std::max(m_width, m_maxHeight) / 2;
    return width > 0 && height > 0 && width + 2 * GUTTER <= std::min(largest, m_width) &&
           height + 2 * GUTTER <= std::min(largest, m_maxHeight);
}

bool CanvasAtlas::Place(int width, int height, AtlasRect& out) noexcept
{
    if (!Takes(width, height))
        return false;
    const int w = width + 2 * GUTTER;
    const int h = height + 2 * GUTTER;
    if (m_shelfX + w > m_width)
    {
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    // The open shelf may grow taller: nothing lies above it yet.
    if (m_shelfY + h > m_height)
    {
        int height2 = m_height;
        // From height 512, a shelf at 500 and a rectangle 600 high need 1100, so it doubles twice,
        // to 2048.
        while (m_shelfY + h > height2 && height2 < m_maxHeight)
            height2 *= 2;
        if (m_shelfY + h > height2)
            return false;
        m_height = height2;
        ++m_generation;
    }
    out = {m_shelfX + GUTTER, m_shelfY + GUTTER, width, height};
    m_shelfX += w;
    m_shelfHeight = std::max(m_shelfHeight, h);
    return true;
}

void CanvasAtlas::Clear() noexcept
{
    m_height = m_startHeight;
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    ++m_generation;
}

} // namespace Engine
