/*
 * Bakes transformed parts into one mesh and keeps a process-wide cache, so that equal lists of
 * parts share one result. Shared turns the parts into a Key, looks it up under the cache's mutex
 * and calls Combine only when no mesh is stored yet. Combine itself touches no shared state and
 * makes a new mesh on each call. Cached meshes are snapshots: editing a source mesh later does not
 * change them, since the key holds its address and not its contents.
 */
#include "Engine/Render/CombinedMesh.h"

#include "Engine/Render/Mesh.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Engine::CombinedMesh
{
namespace
{

constexpr size_t NUMBERS_PER_PART = 12 + 4 + 2; // the transform's top rows, the colour, the flags

// Slots past the last part stay null and zero, so leftovers cannot make equal lists differ. The
// defaulted comparison gives std::map its order.
struct Key
{
    std::array<const Mesh*, MAX_PARTS> meshes{};
    std::array<float, MAX_PARTS * NUMBERS_PER_PART> numbers{};
    auto operator<=>(const Key&) const = default;
};

// Numbers are compared exactly and in the parts' order: a transform off by one bit, or the same
// parts listed differently, makes another key. The caller must have checked the part count, as
// nothing here guards the arrays.
Key KeyOf(std::span<const MeshPart> parts)
{
    Key key;
    float* n = key.numbers.data();
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const MeshPart& part = parts[i];
        key.meshes[i] = part.mesh.get();
        // The fourth row is left out because it is 0, 0, 0, 1 in any affine transform; glm indexes
        // the column first.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                *n++ = part.transform[column][row];
        *n++ = part.color.r;
        *n++ = part.color.g;
        *n++ = part.color.b;
        *n++ = part.color.a;
        *n++ = part.takesMaterialColor ? 1.0f : 0.0f;
        *n++ = part.dropBottom ? 1.0f : 0.0f;
    }
    return key;
}

struct Entry
{
    std::shared_ptr<Mesh> mesh;
    // The parts' meshes, held so that their addresses in the key stay theirs.
    std::array<std::shared_ptr<Mesh>, MAX_PARTS> sources;
};

struct Cache
{
    std::mutex mutex;
    std::map<Key, Entry> meshes;
};

Cache& TheCache()
{
    // Built on first use; the language makes that initialization happen once even when threads
    // race.
    static Cache cache;
    return cache;
}

} // namespace

std::shared_ptr<Mesh> Combine(std::span<const MeshPart> parts, std::string name)
{
    // The first pass refuses bad parts before any building and sums the sizes to reserve. With
    // dropBottom these are upper bounds.
    size_t vertexCount = 0;
    size_t indexCount = 0;
    for (const MeshPart& part : parts)
        if (part.mesh)
        {
            // Its shared corners would blend the faces' normals in a smooth mesh.
            if (part.mesh->FlatShaded())
                throw std::invalid_argument("CombinedMesh::Combine: a flat shaded part");
            vertexCount += part.mesh->Positions().size();
            indexCount += part.mesh->Indices().size();
        }
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<float> tints;
    std::vector<uint32_t> indices;
    positions.reserve(vertexCount);
    normals.reserve(vertexCount);
    colors.reserve(vertexCount);
    uvs.reserve(vertexCount);
    tints.reserve(vertexCount);
    indices.reserve(indexCount);
    std::vector<uint32_t> kept; // per vertex of a part: its index in the merged mesh, or NONE
    constexpr uint32_t NONE = ~uint32_t{0};
    for (const MeshPart& part : parts)
    {
        if (!part.mesh)
            continue;
        const Mesh& mesh = *part.mesh;
        const auto& partIndices = mesh.Indices();
        // For a dropBottom part each vertex starts as dropped until a remaining face claims it.
        // The 0 means only "keep" and is replaced by the real index below.
        kept.assign(mesh.Positions().size(), part.dropBottom ? NONE : 0u);
        // Tests the normals before the part's transform; for unit normals the threshold allows a
        // tilt of about 2.5 degrees. All three corners must point down.
        const auto facesDown = [&](size_t t)
        {
            for (size_t k = 0; k < 3; ++k)
                if (mesh.Normals()[partIndices[t + k]].y > -0.999f)
                    return false;
            return true;
        };
        // A vertex shared between a bottom face and a side face is kept, because the side still
        // needs it.
        if (part.dropBottom)
            for (size_t t = 0; t + 2 < partIndices.size(); t += 3)
                if (!facesDown(t))
                    for (size_t k = 0; k < 3; ++k)
                        kept[partIndices[t + k]] = 0u;
        // A part scaled by (2, 1, 1) has its normals scaled by (0.5, 1, 1), which keeps them
        // perpendicular to slanted faces.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        for (size_t v = 0; v < mesh.Positions().size(); ++v)
        {
            if (kept[v] == NONE)
                continue;
            // Must be read before the push: after a first part of 24 vertices, the next part's
            // first vertex gets index 24.
            kept[v] = static_cast<uint32_t>(positions.size());
            positions.push_back(Vector3(part.transform * Vector4(mesh.Positions()[v], 1.0f)));
            const Vector3 n = normalMatrix * mesh.Normals()[v];
            // A zero normal is passed on as it is, since normalizing it would give NaN.
            normals.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : n);
            const Color& c = mesh.Colors()[v];
            colors.push_back(
                {c.r * part.color.r, c.g * part.color.g, c.b * part.color.b, c.a * part.color.a});
            uvs.push_back(mesh.UVs()[v]);
            tints.push_back(part.takesMaterialColor ? mesh.Tints()[v] : 0.0f);
        }
        // Uses the same test as the marking loop, so no index pushed here is NONE. Writing t + 2 <
        // size skips an incomplete last triangle and avoids the wraparound of size - 2 on an empty
        // list.
        for (size_t t = 0; t + 2 < partIndices.size(); t += 3)
            if (!part.dropBottom || !facesDown(t))
                for (size_t k = 0; k < 3; ++k)
                    indices.push_back(kept[partIndices[t + k]]);
    }
    auto combined = std::make_shared<Mesh>(std::move(name));
    combined->SetPositions(std::move(positions));
    combined->SetNormals(std::move(normals));
    combined->SetColors(std::move(colors));
    combined->SetUVs(std::move(uvs));
    combined->SetTints(std::move(tints));
    combined->SetIndices(std::move(indices));
    return combined;
}

std::shared_ptr<Mesh> Shared(std::span<const MeshPart> parts, const char* name)
{
    // Checked before KeyOf, whose arrays hold MAX_PARTS entries.
    if (parts.empty() || parts.size() > MAX_PARTS)
        return nullptr;
    const Key key = KeyOf(parts);
    Cache& cache = TheCache();
    // Held while combining too, so two threads asking for the same parts cannot both build them;
    // other callers wait meanwhile.
    const std::lock_guard lock(cache.mutex);
    // A new key gets an empty entry, and its null mesh means "not built": if Combine throws, the
    // next call tries again. The name is not in the key, so the first caller's name stays.
    Entry& entry = cache.meshes[key];
    if (!entry.mesh)
    {
        entry.mesh = Combine(parts, name);
        for (size_t i = 0; i < parts.size(); ++i)
            entry.sources[i] = parts[i].mesh;
    }
    return entry.mesh;
}

size_t SharedCount()
{
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    return cache.meshes.size();
}

} // namespace Engine::CombinedMesh
