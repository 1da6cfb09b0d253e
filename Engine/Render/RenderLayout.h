#pragma once
// The vertex formats the renderer's shaders read, and their attribute locations (shared by
// the meshes' vertex arrays and the renderer's per-instance data).

#include "Engine/Core/Math.h"

#include <cstddef>
#include <cstdint>

namespace Engine
{

enum AttributeLocation : unsigned
{
    PositionAttribute = 0,
    NormalAttribute = 1,
    ColorAttribute = 2,
    UVAttribute = 3,
    ModelRowsAttribute = 4, // three rows, 4 to 6
    InstanceColorAttribute = 7,
    TintAttribute = 8,
};

struct MeshVertex
{
    Vector3 position;
    Vector3 normal;
    Vector4 color;
    Vector2 uv;
    float tint; // share of the instance's colour (see Mesh::SetTints)
};

// One instance of a mesh, as its per-instance attributes.
struct InstanceData
{
    Vector4 modelRows[3]; // the model matrix's top three rows: an affine transform
    Vector4 color;

    [[nodiscard]] static InstanceData From(const Matrix4& model, const Color& color) noexcept;
};
static_assert(sizeof(InstanceData) == 4 * sizeof(Vector4), "the instance attributes' stride");

// Particles and lines: already in world space, one colour per vertex (8 bits a channel, as
// the screen has them).
struct DynamicVertex
{
    Vector3 position;
    Vector2 uv;
    uint32_t color; // r, g, b, a bytes in memory order

    [[nodiscard]] static uint32_t Pack(const Color& color) noexcept;
};

// For the bound vertex array and array buffer.
void BindMeshVertexLayout();
// Points the instance attributes of the bound vertex array at `byteOffset` of the bound buffer.
void BindInstanceLayout(size_t byteOffset);
void BindDynamicVertexLayout();

} // namespace Engine
