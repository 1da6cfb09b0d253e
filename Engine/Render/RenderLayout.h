#pragma once
// The vertex formats the renderer's shaders read, and their attribute locations (shared by
// the meshes' vertex arrays and the renderer's per-instance data).

#include "Engine/Core/Math.h"

#include <cstddef>

namespace Engine
{

enum AttributeLocation : unsigned
{
    PositionAttribute = 0,
    NormalAttribute = 1,
    ColorAttribute = 2,
    UVAttribute = 3,
    ModelAttribute = 4, // a mat4 takes four locations, 4 to 7
    InstanceColorAttribute = 8,
};

struct MeshVertex
{
    Vector3 position;
    Vector3 normal;
    Vector4 color;
    Vector2 uv;
};

struct InstanceData
{
    Matrix4 model;
    Vector4 color;
};

// Particles and lines: already in world space, one colour per vertex.
struct DynamicVertex
{
    Vector3 position;
    Vector2 uv;
    Vector4 color;
};

// For the bound vertex array and array buffer.
void BindMeshVertexLayout();
// Points the instance attributes of the bound vertex array at `byteOffset` of the bound buffer.
void BindInstanceLayout(size_t byteOffset);
void BindDynamicVertexLayout();

} // namespace Engine
