#pragma once
// An RGBA image for materials, uploaded on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine
{

class Texture
{
public:
    // Rows from top to bottom, 4 bytes a pixel; uv (0, 0) samples the top-left pixel.
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A PNG (or any image stb_image reads); null and a logged error when it cannot be read.
    [[nodiscard]] static std::shared_ptr<Texture> Load(const std::string& path);

    [[nodiscard]] int Width() const noexcept { return m_width; }
    [[nodiscard]] int Height() const noexcept { return m_height; }
    [[nodiscard]] const std::vector<uint8_t>& Pixels() const noexcept { return m_pixels; }

    // The GL texture, uploaded when missing or made in an older context.
    unsigned Upload();

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    unsigned m_texture = 0;
    uint64_t m_generation = 0;
};

} // namespace Engine
