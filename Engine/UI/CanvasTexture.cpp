/*
 * Keeps an image as one packed array of four bytes a pixel and turns parts of it into sprites with
 * texture coordinates. Colours arrive as numbers with red in the top byte and alpha in the lowest,
 * and shifts split them, so the stored byte order does not depend on the machine. Write and Resize
 * raise the version that the canvas renderer compares before uploading; SetPixel gets this by
 * going through Write.
 */
#include "Engine/UI/CanvasTexture.h"

#include <algorithm>
#include <cstring>

namespace Engine
{

CanvasTexture::CanvasTexture(int width, int height, uint32_t fillRgba)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4u)
{
    for (size_t i = 0; i < m_pixels.size(); i += 4)
    {
        m_pixels[i] = static_cast<uint8_t>(fillRgba >> 24);
        m_pixels[i + 1] = static_cast<uint8_t>(fillRgba >> 16);
        m_pixels[i + 2] = static_cast<uint8_t>(fillRgba >> 8);
        m_pixels[i + 3] = static_cast<uint8_t>(fillRgba);
    }
}

void CanvasTexture::Write(int x, int y, int width, int height, const uint8_t* rgba)
{
    for (int row = 0; row < height; ++row)
    {
        const int ty = y + row;
        if (ty < 0 || ty >= m_height)
            continue;
        const int x0 = std::max(0, x);
        const int x1 = std::min(m_width, x + width);
        if (x1 <= x0)
            continue;
        // The source keeps its full row stride even when columns are cut. With x = -2 and width =
        // 5, x0 is 0 and x1 is 3, so each row skips two source pixels and copies three.
        const uint8_t* src = rgba + (static_cast<size_t>(row) * width + (x0 - x)) * 4u;
        uint8_t* dst = m_pixels.data() + (static_cast<size_t>(ty) * m_width + x0) * 4u;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 4u);
    }
    ++m_version;
}

void CanvasTexture::SetPixel(int x, int y, uint32_t rgba)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                              static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    Write(x, y, 1, 1, bytes);
}

uint32_t CanvasTexture::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * m_width + x) * 4u;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void CanvasTexture::Resize(int width, int height, uint32_t fillRgba)
{
    // The same floor of 1 as in the constructor keeps UvRect from dividing by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = static_cast<uint8_t>(fillRgba >> 24);
        pixels[i + 1] = static_cast<uint8_t>(fillRgba >> 16);
        pixels[i + 2] = static_cast<uint8_t>(fillRgba >> 8);
        pixels[i + 3] = static_cast<uint8_t>(fillRgba);
    }
    const int rows = std::min(height, m_height);
    const int cols = std::min(width, m_width);
    // Copied row by row because the two arrays have different strides once the width changes.
    for (int y = 0; y < rows; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width * 4u,
                    m_pixels.data() + static_cast<size_t>(y) * m_width * 4u, static_cast<size_t>(cols) * 4u);
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
    ++m_version;
}

const std::shared_ptr<CanvasTexture>& CanvasTexture::White()
{
    // Made on the first call and shared by every caller, so writing to it would recolour
    // everything that samples it.
    static const auto white = std::make_shared<CanvasTexture>(1, 1, 0xFFFFFFFFu);
    return white;
}

Sprite Sprite::FromTexture(std::shared_ptr<CanvasTexture> texture)
{
    Sprite sprite;
    if (texture)
        sprite.rect = {0.0f, 0.0f, static_cast<float>(texture->Width()),
                       static_cast<float>(texture->Height())};
    sprite.texture = std::move(texture);
    return sprite;
}

Rect Sprite::UvRect() const noexcept
{
    if (!texture)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    // A rect of {16, 0, 32, 32} in a 64 by 64 texture gives {0.25, 0, 0.5, 0.5}. The size is read
    // at each call, so the result follows a Resize.
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

} // namespace Engine
