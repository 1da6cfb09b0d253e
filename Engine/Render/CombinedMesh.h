#pragma once
// Rigid parts merged into one mesh: an object made of a hull, a deck and a cabin draws as one
// instance instead of three. Software GL runs its whole vertex pipeline once per instance, so
// a crowd of such objects costs far less merged.
//
// Each part keeps its look: its vertices are moved by its transform (normals through the
// inverse transpose, so scaled parts stay lit as before), and either take the renderer's
// material colour (tint 1, the part that shows the side) or keep a colour of their own baked
// into the vertices (tint 0), see Mesh::SetTints.

#include "Engine/Core/Math.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace Engine
{

class Mesh;

struct MeshPart
{
    std::shared_ptr<Mesh> mesh;
    Matrix4 transform{1.0f};         // the part's place in the merged mesh
    Color color = Color::White();    // multiplies the part's vertex colours
    bool takesMaterialColor = false; // tint 1: the renderer's material colour shows on it
    // The part rests on or in another (a deck on a hull): the faces that point straight down in
    // its own mesh are hidden for good and left out, with the vertices only they use.
    bool dropBottom = false;
};

namespace CombinedMesh
{

// At most this many parts in one shared mesh (the cache keys on them without the heap).
inline constexpr size_t MAX_PARTS = 8;

// A new mesh of the parts, one sub-mesh, in the parts' order. Flat shaded parts are refused
// (std::invalid_argument): merged into a smooth mesh their faces would blend.
[[nodiscard]] std::shared_ptr<Mesh> Combine(std::span<const MeshPart> parts, std::string name = "Combined");

// The same, built once for each exact set of parts (meshes, transforms, colours, tints) and
// handed out shared, so that all objects of the same make draw in one instanced call. Null
// for more than MAX_PARTS parts or none. Lives for the process; safe from any thread.
[[nodiscard]] std::shared_ptr<Mesh> Shared(std::span<const MeshPart> parts, const char* name = "Combined");

// Distinct merged meshes built by Shared so far.
[[nodiscard]] size_t SharedCount();

} // namespace CombinedMesh
} // namespace Engine
