#include "Engine/Render/RenderLayout.h"

#include <epoxy/gl.h>

namespace Engine
{
namespace
{

void Attribute(unsigned location, int components, GLsizei stride, size_t offset, unsigned divisor)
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
    Attribute(PositionAttribute, 3, stride, offsetof(MeshVertex, position), 0);
    Attribute(NormalAttribute, 3, stride, offsetof(MeshVertex, normal), 0);
    Attribute(ColorAttribute, 4, stride, offsetof(MeshVertex, color), 0);
    Attribute(UVAttribute, 2, stride, offsetof(MeshVertex, uv), 0);
}

void BindInstanceLayout(size_t byteOffset)
{
    constexpr GLsizei stride = sizeof(InstanceData);
    for (unsigned column = 0; column < 4; ++column)
        Attribute(ModelAttribute + column, 4, stride,
                  byteOffset + offsetof(InstanceData, model) + column * sizeof(Vector4), 1);
    Attribute(InstanceColorAttribute, 4, stride, byteOffset + offsetof(InstanceData, color), 1);
}

void BindDynamicVertexLayout()
{
    constexpr GLsizei stride = sizeof(DynamicVertex);
    Attribute(PositionAttribute, 3, stride, offsetof(DynamicVertex, position), 0);
    Attribute(UVAttribute, 2, stride, offsetof(DynamicVertex, uv), 0);
    Attribute(ColorAttribute, 4, stride, offsetof(DynamicVertex, color), 0);
}

} // namespace Engine
