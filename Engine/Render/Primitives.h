#pragma once
// Procedural meshes for a low-poly sea: boxes, spheres, cylinders, ship hulls, saw blades and
// the water grid. Every builder centres its shape on the origin unless it says otherwise,
// paints it white (materials and instance colours tint it) and winds it outwards.

#include "Engine/Core/Math.h"

#include <memory>

namespace Engine
{

class Mesh;

namespace Primitives
{

// Flat-shaded box of `size`.
[[nodiscard]] std::shared_ptr<Mesh> Box(const Vector3& size = Vectors::One);
// Icosphere: 20 triangles, times 4 per subdivision; smooth normals.
[[nodiscard]] std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int subdivisions = 2);
// Upright (along y) closed cylinder with flat caps and smooth sides.
[[nodiscard]] std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
// A ship hull along +z: a box tapered from a flat stern to a pointed bow, narrower at the keel
// than at the deck. `length` along z, `width` along x, `height` along y; the deck is at
// y = height / 2. `bowLength` is the pointed part's length (clamped to the hull's).
[[nodiscard]] std::shared_ptr<Mesh> Hull(float length = 3.0f, float width = 1.2f, float height = 0.8f,
                                         float bowLength = 1.0f);
// A flat toothed disc (a saw blade) in the xz plane, `thickness` along y; thickness 0 leaves
// out the edge: two faces back to back, for a blade seen too small for its edge to show.
// Flat shaded (Mesh::SetFlatShaded).
[[nodiscard]] std::shared_ptr<Mesh> SawBlade(float radius = 0.5f, int teeth = 12, float toothDepth = 0.12f,
                                             float thickness = 0.05f);
// A grid in the xz plane at y = 0 facing up, `cellsX` by `cellsZ` cells; the water surface.
// With `tileCells` > 0 its triangles come in tiles of that many cells a side, each a cluster
// (MeshCluster) that the renderer leaves out while it is outside the view; the vertices are
// the same either way.
[[nodiscard]] std::shared_ptr<Mesh> PlaneGrid(float sizeX = 10.0f, float sizeZ = 10.0f, int cellsX = 10,
                                              int cellsZ = 10, int tileCells = 0);

} // namespace Primitives
} // namespace Engine
