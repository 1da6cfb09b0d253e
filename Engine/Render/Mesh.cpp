/*
 * Keeps a mesh's vertex arrays, indices and bounding box in main memory and mirrors them to OpenGL
 * on demand. Edits go through Edited, which raises the version; Upload compares that version and
 * the context generation with those of its last upload and sends the data again only on a
 * difference. The array setters accept what they are given, so IsValid is the gate before anything
 * reaches the GPU. Build order matters: SetIndices resets the sub-meshes and clusters, and a later
 * edit drops the face variants, so SetFaces comes last.
 */
#include "Engine/Render/Mesh.h"

#include "Engine/Render/GraphicsDevice.h"
#include "Engine/Render/RenderLayout.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>

namespace Engine
{

Mesh::~Mesh()
{
    ReleaseGpu();
}

void Mesh::Edited()
{
    ++m_version;
    m_faces = {}; // the variants no longer match
}

void Mesh::SetFaces(MeshFaces faces)
{
    if (!faces.withoutFirst || !faces.withoutSecond)
        throw std::invalid_argument("Mesh::SetFaces: both variants are needed");
    // Edited is not called here: it would clear the variants just stored, and this mesh's own
    // buffers have not changed.
    m_faces = std::move(faces);
}

void Mesh::SetPositions(std::vector<Vector3> positions)
{
    m_positions = std::move(positions);
    const size_t n = m_positions.size();
    // Resizing keeps existing entries: going from 3 to 5 positions keeps three colours and adds
    // two white ones, while shrinking cuts the tail.
    m_colors.resize(n, Color::White());
    m_uvs.resize(n, Vector2(0.0f));
    m_tints.resize(n, 1.0f);
    m_normals.resize(n, Vector3(0.0f));
    m_bounds = {};
    if (n)
    {
        // Starts from the first point, since growing a zero box would pull the origin into a mesh
        // that lies away from it.
        m_bounds = {m_positions[0], m_positions[0]};
        for (const Vector3& p : m_positions)
        {
            m_bounds.min = glm::min(m_bounds.min, p);
            m_bounds.max = glm::max(m_bounds.max, p);
        }
    }
    Edited();
}

void Mesh::SetNormals(std::vector<Vector3> normals)
{
    m_normals = std::move(normals);
    Edited();
}

void Mesh::SetColors(std::vector<Color> colors)
{
    m_colors = std::move(colors);
    Edited();
}

void Mesh::SetUVs(std::vector<Vector2> uvs)
{
    m_uvs = std::move(uvs);
    Edited();
}

void Mesh::SetTints(std::vector<float> tints)
{
    m_tints = std::move(tints);
    Edited();
}

void Mesh::SetIndices(std::vector<uint32_t> indices)
{
    m_indices = std::move(indices);
    m_subMeshes = {SubMesh{0, static_cast<uint32_t>(m_indices.size())}};
    m_clusters.clear(); // they named runs of the old indices
    Edited();
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes)
{
    m_subMeshes = std::move(subMeshes);
    Edited();
}

void Mesh::SetFlatShaded(bool flat)
{
    m_flatShaded = flat;
    Edited();
}

void Mesh::SetClusters(std::vector<MeshCluster> clusters)
{
    m_clusters = std::move(clusters);
    Edited();
}

void Mesh::SetColor(const Color& color)
{
    std::fill(m_colors.begin(), m_colors.end(), color);
    Edited();
}

void Mesh::RecalculateNormals()
{
    std::vector<Vector3> normals(m_positions.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < m_indices.size(); i += 3)
    {
        const uint32_t a = m_indices[i], b = m_indices[i + 1], c = m_indices[i + 2];
        if (a >= normals.size() || b >= normals.size() || c >= normals.size())
            continue;
        // The cross product is twice as long as the triangle's area, so adding it unnormalised
        // weights by area: a right angle with legs of 2 gives length 4 for area 2.
        const Vector3 n = glm::cross(m_positions[b] - m_positions[a], m_positions[c] - m_positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // Vertices without triangles, or whose sums cancel out, have no direction to normalise, so
    // they point up.
    for (Vector3& n : normals)
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vectors::Up;
    m_normals = std::move(normals);
    Edited();
}

bool Mesh::IsValid(std::string* error) const
{
    auto fail = [error](const char* why)
    {
        if (error)
            *error = why;
        return false;
    };
    const size_t n = m_positions.size();
    if (m_normals.size() != n || m_colors.size() != n || m_uvs.size() != n || m_tints.size() != n)
        return fail("vertex arrays differ in length");
    if (m_indices.size() % 3 != 0)
        return fail("index count is not a multiple of 3");
    if (std::any_of(m_indices.begin(), m_indices.end(), [n](uint32_t i) { return i >= n; }))
        return fail("index out of range");
    for (const SubMesh& s : m_subMeshes)
        if (static_cast<size_t>(s.indexStart) + s.indexCount > m_indices.size() || s.indexCount % 3 != 0)
            return fail("sub-mesh outside the indices");
    // Walks the clusters as one unbroken chain. With a first sub-mesh of start 0 and count 12,
    // clusters {0, 6} and {6, 6} move next from 0 to 6 to 12, which matches its end; a gap,
    // overlap or swapped order fails.
    uint32_t next = m_subMeshes.empty() ? 0 : m_subMeshes[0].indexStart;
    for (const MeshCluster& c : m_clusters)
    {
        if (c.indexStart != next || c.indexCount % 3 != 0)
            return fail("clusters do not follow each other in whole triangles");
        next += c.indexCount;
    }
    if (!m_clusters.empty() &&
        (m_subMeshes.empty() || next != m_subMeshes[0].indexStart + m_subMeshes[0].indexCount))
        return fail("clusters do not cover the first sub-mesh");
    return true;
}

void Mesh::ReleaseGpu() noexcept
{
    // Handles mean something only in the context that made them; after a generation change the
    // same numbers could name another object, so they are dropped without a GL call.
    if (m_vao && m_gpuGeneration == GraphicsDevice::Generation())
    {
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_vertexBuffer);
        glDeleteBuffers(1, &m_indexBuffer);
    }
    m_vao = m_vertexBuffer = m_indexBuffer = 0;
    m_gpuVersion = 0;
    m_gpuGeneration = 0;
}

unsigned Mesh::Upload()
{
    const uint64_t generation = GraphicsDevice::Generation();
    if (m_vao && m_gpuGeneration == generation && m_gpuVersion == m_version)
        return m_vao;
    // An invalid or empty mesh answers 0 even if an earlier version was uploaded, and its version
    // stays unrecorded, so the next call checks again.
    if (!IsValid() || m_indices.empty())
        return 0;
    if (!m_vao || m_gpuGeneration != generation)
    {
        m_vao = m_vertexBuffer = m_indexBuffer = 0; // handles of a dead context are just forgotten
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_vertexBuffer);
        glGenBuffers(1, &m_indexBuffer);
        m_gpuGeneration = generation;
    }
    // One list for every upload (drawing is on the main thread only): a mesh first drawn
    // mid-match reuses the room of the largest uploaded before.
    static std::vector<MeshVertex> vertices;
    vertices.resize(m_positions.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {m_positions[i],
                       m_normals[i],
                       {m_colors[i].r, m_colors[i].g, m_colors[i].b, m_colors[i].a},
                       m_uvs[i],
                       m_tints[i]};
    // The vertex array must be bound first, because it records the index buffer binding made
    // below. It is unbound at the end so that later bindings cannot alter it.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(uint32_t)),
                 m_indices.data(), GL_STATIC_DRAW);
    BindMeshVertexLayout();
    glBindVertexArray(0);
    m_gpuVersion = m_version;
    return m_vao;
}

} // namespace Engine
