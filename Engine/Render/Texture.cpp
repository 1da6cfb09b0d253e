/*
 * Keeps an image's pixels in memory and makes a GL texture from them when Upload is first called.
 * The pixels stay after the upload, so a later context can be served from the same object. Upload
 * and the destructor compare the stored generation with the device's to tell whether the texture
 * name is still theirs.
 */
#include "Engine/Render/Texture.h"

#include "Engine/Core/Log.h"
#include "Engine/Render/GraphicsDevice.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <stdexcept>

namespace Engine
{

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : m_width(width), m_height(height), m_pixels(std::move(rgba))
{
    // The signs are checked first, so the casts below see positive values; a 2 x 3 image needs 24
    // bytes.
    if (width <= 0 || height <= 0 || m_pixels.size() != static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("Texture: pixels do not match width x height x 4");
}

Texture::~Texture()
{
    // A name from an older context is left alone: in the current one the same number may belong to
    // another texture.
    if (m_texture && m_generation == GraphicsDevice::Generation())
        glDeleteTextures(1, &m_texture);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path)
{
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data)
    {
        Log::Error("[Render] cannot read the image " + path + ": " + stbi_failure_reason());
        return nullptr;
    }
    // The 4 passed to stbi_load forces RGBA, so the size holds whatever channel count the file
    // had.
    std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

unsigned Texture::Upload()
{
    const uint64_t generation = GraphicsDevice::Generation();
    if (m_texture && m_generation == generation)
        return m_texture;
    glGenTextures(1, &m_texture);
    m_generation = generation;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_pixels.data());
    // Needs level 0 in place; the minifying filter below reads the smaller levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return m_texture;
}

} // namespace Engine
