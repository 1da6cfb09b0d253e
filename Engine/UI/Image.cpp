/*
 * Fills the vertex stream of an image with one quad, or with up to nine when a sliced sprite has
 * borders. The setters mark the stream dirty, and Graphic::Mesh later calls OnPopulateMesh to
 * rebuild it from the sprite, the type and the local rectangle.
 */
#include "Engine/UI/Image.h"

#include "Engine/UI/RectTransform.h"

#include <algorithm>

namespace Engine
{

void Image::SetSprite(std::optional<Sprite> sprite)
{
    m_sprite = std::move(sprite);
    SetVerticesDirty();
}

void Image::SetType(ImageType type)
{
    m_type = type;
    SetVerticesDirty();
}

std::shared_ptr<const CanvasTexture> Image::MainTexture() const
{
    return m_sprite ? m_sprite->texture : nullptr;
}

void Image::OnPopulateMesh(VertexHelper& vh)
{
    const Rect r = GetRectTransform()->LocalRect();
    const Color32 color = Color32::From(GetColor());
    if (!m_sprite)
    {
        vh.AddQuad(r, {0, 0, 1, 1}, color);
        return;
    }
    const Rect uv = m_sprite->UvRect();
    const Vector4 border = m_sprite->border; // left, bottom, right, top (sprite pixels = canvas units)
    // Without borders a sliced sprite would be its middle cell alone, which is this same quad.
    if (m_type == ImageType::Simple || border == Vector4{0.0f})
    {
        vh.AddQuad(r, uv, color);
        return;
    }
    // Borders larger than the rectangle shrink in proportion, as the sliced look expects.
    float left = border.x, right = border.z, bottom = border.y, top = border.w;
    if (left + right > r.width && left + right > 0.0f)
    {
        // Borders of 30 and 30 in a width of 40 give s = 2/3, so each becomes 20 and the middle
        // column is empty.
        const float s = r.width / (left + right);
        left *= s;
        right *= s;
    }
    if (bottom + top > r.height && bottom + top > 0.0f)
    {
        const float s = r.height / (bottom + top);
        bottom *= s;
        top *= s;
    }
    const Vector2 texel = m_sprite->texture
                              ? Vector2{1.0f / m_sprite->texture->Width(), 1.0f / m_sprite->texture->Height()}
                              : Vector2{0.0f};
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    // These use the sprite's own borders, not the shrunk ones, so a squeezed corner still shows
    // its whole art. In a 64 pixel wide texture a border of 16 covers 0.25.
    const float us[4] = {uv.x, uv.x + border.x * texel.x, uv.x + uv.width - border.z * texel.x,
                         uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + border.y * texel.y, uv.y + uv.height - border.w * texel.y,
                         uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // A side without a border, or a middle squeezed out above, leaves cells with no area.
            if (cell.width <= 0.0f || cell.height <= 0.0f)
                continue;
            vh.AddQuad(cell, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, color);
        }
}

} // namespace Engine
