#pragma once
// Pixels that interface graphics draw with: RGBA, 8 bits a channel, rows bottom to top (the
// way GL samples them). Kept on the CPU so that layout, atlases and tests need no GL; the
// canvas renderer uploads a texture again whenever its version changes.

#include "Engine/Core/Math.h"
#include "Engine/Platform/Screen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{

class CanvasTexture
{
public:
    CanvasTexture(int width, int height, uint32_t fillRgba = 0xFFFFFFFFu);

    [[nodiscard]] int Width() const noexcept { return m_width; }
    [[nodiscard]] int Height() const noexcept { return m_height; }
    [[nodiscard]] const std::vector<uint8_t>& Pixels() const noexcept { return m_pixels; }
    [[nodiscard]] uint64_t Version() const noexcept { return m_version; }

    // Writes a block of pixels (RGBA, rows bottom to top); parts outside the texture are cut.
    void Write(int x, int y, int width, int height, const uint8_t* rgba);
    void SetPixel(int x, int y, uint32_t rgba);
    [[nodiscard]] uint32_t GetPixel(int x, int y) const;
    // Changes the size, keeping the pixels at the bottom left; new pixels get `fillRgba`.
    void Resize(int width, int height, uint32_t fillRgba = 0);

    // One white pixel: what untextured graphics sample.
    [[nodiscard]] static const std::shared_ptr<CanvasTexture>& White();

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

// A part of a texture shown by an image or inline in a text.
struct Sprite
{
    std::shared_ptr<CanvasTexture> texture; // null: the white texture
    Rect rect;                              // pixels within the texture
    Vector4 border{0.0f}; // left, bottom, right, top, pixels: the fixed edges of a sliced image

    [[nodiscard]] static Sprite FromTexture(std::shared_ptr<CanvasTexture> texture);
    [[nodiscard]] Vector2 Size() const noexcept { return {rect.width, rect.height}; }
    // The rectangle as texture coordinates (0 to 1).
    [[nodiscard]] Rect UvRect() const noexcept;
};

} // namespace Engine
