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

// An affine transform as its matrix's top three rows (the last row is 0 0 0 1): what the
// instance attributes carry. Multiplied out term by term as glm multiplies 4x4 matrices, less
// the terms with the last row's zeros and one, so the values are Transform's (up to the sign
// of a zero) at a third of the work.
struct AffineRows
{
    Vector4 rows[3]; // row i of the matrix; w: the translation's i-th coordinate

    // Translate * rotate * scale, as Transform::LocalToWorldMatrix builds a local matrix.
    [[nodiscard]] static AffineRows Local(const Vector3& position, const Quaternion& rotation,
                                          const Vector3& scale) noexcept;
    [[nodiscard]] AffineRows operator*(const AffineRows& other) const noexcept;
    [[nodiscard]] Vector3 Translation() const noexcept { return {rows[0].w, rows[1].w, rows[2].w}; }
    [[nodiscard]] Vector3 Column(int c) const noexcept { return {rows[0][c], rows[1][c], rows[2][c]}; }
};

// One instance of a mesh, as its per-instance attributes.
struct InstanceData
{
    Vector4 modelRows[3]; // the model matrix's top three rows: an affine transform
    Vector4 color;

    [[nodiscard]] static InstanceData From(const Matrix4& model, const Color& color) noexcept;
    [[nodiscard]] static InstanceData From(const AffineRows& model, const Color& color) noexcept
    {
        return {{model.rows[0], model.rows[1], model.rows[2]}, Vector4(color.r, color.g, color.b, color.a)};
    }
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
