/*
 * Describes the layout of the engine's vertex and instance structs to OpenGL, and turns matrices
 * and colours into the form those structs hold. The three binding functions write into the vertex
 * array that is bound and record the bound array buffer as the source, so both must be bound
 * before the call. Mesh and dynamic attributes advance once a vertex, instance attributes once an
 * instance. A change to a struct's fields or to a location has to be matched in the shaders.
 */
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
    // Each row is its own attribute: row 2 goes to location 6, 32 bytes past the start of
    // modelRows.
    for (unsigned row = 0; row < 3; ++row)
        Attribute(ModelRowsAttribute + row, 4, stride,
                  byteOffset + offsetof(InstanceData, modelRows) + row * sizeof(Vector4), 1);
    Attribute(InstanceColorAttribute, 4, stride, byteOffset + offsetof(InstanceData, color), 1);
}

InstanceData InstanceData::From(const Matrix4& model, const Color& color) noexcept
{
    InstanceData data;
    // glm indexes the column first, so a row gathers one element of each column. The translation
    // lands in w, where the shader's dot product with (x, y, z, 1) adds it.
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
        // 0.5 becomes 127.5: the floor is 127, the rest is exactly 0.5, and the byte is 128.
        const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
        const float whole = std::floor(x);
        return static_cast<uint32_t>(whole) + (x - whole >= 0.5f ? 1u : 0u);
    };
    const uint8_t bytes[4] = {static_cast<uint8_t>(byte(color.r)), static_cast<uint8_t>(byte(color.g)),
                              static_cast<uint8_t>(byte(color.b)), static_cast<uint8_t>(byte(color.a))};
    // Copying the bytes keeps red first in memory whatever the machine's byte order.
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
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(DynamicVertex, color)));
    glVertexAttribDivisor(ColorAttribute, 0);
}

} // namespace Engine
