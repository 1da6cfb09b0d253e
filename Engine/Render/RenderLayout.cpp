#include "Engine/Render/RenderLayout.h"

#include <epoxy/gl.h>

#include <cmath>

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
}

void BindInstanceLayout(size_t byteOffset)
{
    constexpr GLsizei stride = sizeof(InstanceData);
    for (unsigned row = 0; row < 3; ++row)
    {
        Attribute(ModelRowsAttribute + row, 4, stride,
                  byteOffset + offsetof(InstanceData, modelRows) + row * sizeof(Vector4), 1);
        Attribute(NormalRowsAttribute + row, 4, stride,
                  byteOffset + offsetof(InstanceData, normalRows) + row * sizeof(Vector4), 1);
    }
    Attribute(InstanceColorAttribute, 4, stride, byteOffset + offsetof(InstanceData, color), 1);
}

InstanceData InstanceData::From(const Matrix4& model, const Color& color) noexcept
{
    // Normals go through the inverse transpose, so that scaled and sheared shapes keep them
    // square to their faces; once per instance here rather than once per vertex on the GPU.
    const glm::mat3 linear(model);
    const float determinant = glm::determinant(linear);
    // A shape scaled flat to nothing has no inverse; it covers no pixel either.
    const glm::mat3 normal = std::abs(determinant) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
    InstanceData data;
    for (int row = 0; row < 3; ++row)
    {
        data.modelRows[row] = Vector4(model[0][row], model[1][row], model[2][row], model[3][row]);
        data.normalRows[row] = Vector4(normal[0][row], normal[1][row], normal[2][row], 0.0f);
    }
    data.color = Vector4(color.r, color.g, color.b, color.a);
    return data;
}

void BindDynamicVertexLayout()
{
    constexpr GLsizei stride = sizeof(DynamicVertex);
    Attribute(PositionAttribute, 3, stride, offsetof(DynamicVertex, position));
    Attribute(UVAttribute, 2, stride, offsetof(DynamicVertex, uv));
    Attribute(ColorAttribute, 4, stride, offsetof(DynamicVertex, color));
}

} // namespace Engine
