#include "Engine/Render/RenderLayout.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine
{
namespace
{

void Attribute(unsigned location, int components, GLsizei stride, size_t offset, unsigned divisor = 0)
{
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, divisor);
}

} // namespace

void BindMeshVertexLayout()
{
    constexpr GLsizei stride = sizeof(MeshVertex);
    Attribute(PositionAttribute, 3, stride, offsetof(MeshVertex, position));
    Attribute(NormalAttribute, 3, stride, offsetof(MeshVertex, normal));
    Attribute(ColorAttribute, 4, stride, offsetof(MeshVertex, color));
    Attribute(UVAttribute, 2, stride, offsetof(MeshVertex, uv));
    Attribute(TintAttribute, 1, stride, offsetof(MeshVertex, tint));
}

void BindInstanceLayout(size_t byteOffset)
{
    constexpr GLsizei stride = sizeof(InstanceData);
    for (unsigned row = 0; row < 3; ++row)
        Attribute(ModelRowsAttribute + row, 4, stride,
                  byteOffset + offsetof(InstanceData, modelRows) + row * sizeof(Vector4), 1);
    Attribute(InstanceColorAttribute, 4, stride, byteOffset + offsetof(InstanceData, color), 1);
}

AffineRows AffineRows::Local(const Vector3& position, const Quaternion& rotation,
                             const Vector3& scale) noexcept
{
    // glm's mat4_cast is this 3x3 in a 4x4; translate's and scale's products with it keep each
    // entry (times one, plus zeros) and scale a column.
    const glm::mat3 r = glm::mat3_cast(rotation);
    AffineRows m;
    for (int i = 0; i < 3; ++i)
        m.rows[i] = Vector4(r[0][i] * scale.x, r[1][i] * scale.y, r[2][i] * scale.z, position[i]);
    return m;
}

AffineRows AffineRows::operator*(const AffineRows& other) const noexcept
{
    // Entry (i, c) of the 4x4 product sums row i times column c left to right; the fourth term
    // is row i's w times 0 for the first three columns and times 1 for the translation.
    const Vector4* b = other.rows;
    AffineRows m;
    for (int i = 0; i < 3; ++i)
    {
        const Vector4& a = rows[i];
        for (int c = 0; c < 3; ++c)
            m.rows[i][c] = a.x * b[0][c] + a.y * b[1][c] + a.z * b[2][c];
        m.rows[i].w = a.x * b[0].w + a.y * b[1].w + a.z * b[2].w + a.w;
    }
    return m;
}

InstanceData InstanceData::From(const Matrix4& model, const Color& color) noexcept
{
    InstanceData data;
    for (int row = 0; row < 3; ++row)
        data.modelRows[row] = Vector4(model[0][row], model[1][row], model[2][row], model[3][row]);
    data.color = Vector4(color.r, color.g, color.b, color.a);
    return data;
}

uint32_t DynamicVertex::Pack(const Color& color) noexcept
{
    // lround's answer for the range, without its library call: x - floor(x) is exact there.
    const auto byte = [](float v)
    {
        const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
        const float whole = std::floor(x);
        return static_cast<uint32_t>(whole) + (x - whole >= 0.5f ? 1u : 0u);
    };
    const uint8_t bytes[4] = {static_cast<uint8_t>(byte(color.r)), static_cast<uint8_t>(byte(color.g)),
                              static_cast<uint8_t>(byte(color.b)), static_cast<uint8_t>(byte(color.a))};
    uint32_t packed = 0;
    std::memcpy(&packed, bytes, sizeof packed);
    return packed;
}

void BindDynamicVertexLayout()
{
    constexpr GLsizei stride = sizeof(DynamicVertex);
    Attribute(PositionAttribute, 3, stride, offsetof(DynamicVertex, position));
    Attribute(UVAttribute, 2, stride, offsetof(DynamicVertex, uv));
    glEnableVertexAttribArray(ColorAttribute);
    glVertexAttribPointer(ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(DynamicVertex, color)));
    glVertexAttribDivisor(ColorAttribute, 0);
}

} // namespace Engine
