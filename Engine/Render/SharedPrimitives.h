#pragma once
// The primitives of Primitives.h, built once per shape and handed out shared: every renderer
// that asks for the same shape gets the same mesh, so the renderer's batches (keyed by mesh)
// merge them into one instanced draw call. A shared mesh is never edited; a caller that wants
// to change its geometry builds its own with Primitives.
//
// Shapes are told apart by their exact parameters; the cache lives for the process (the GL
// objects follow the current context, see Mesh::Upload) and is safe to call from any thread.

#include "Engine/Core/Math.h"

#include <cstddef>
#include <memory>

namespace Engine
{

class Mesh;

namespace SharedPrimitives
{

[[nodiscard]] std::shared_ptr<Mesh> Box(const Vector3& size = Vectors::One);
[[nodiscard]] std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int subdivisions = 2);
[[nodiscard]] std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
[[nodiscard]] std::shared_ptr<Mesh> Hull(float length = 3.0f, float width = 1.2f, float height = 0.8f,
                                         float bowLength = 1.0f);
[[nodiscard]] std::shared_ptr<Mesh> SawBlade(float radius = 0.5f, int teeth = 12, float toothDepth = 0.12f,
                                             float thickness = 0.05f);

// Distinct shapes built so far.
[[nodiscard]] size_t Count();

} // namespace SharedPrimitives
} // namespace Engine
