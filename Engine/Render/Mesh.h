#pragma once
// Triangle geometry: positions, normals, colours, uvs and indices, cut into sub-meshes (one
// per material slot of a renderer). Uploaded to the GPU on first draw and again only after
// an edit. Winding: counter-clockwise around the outward normal (right-handed cross product).

#include "Engine/Core/Math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

struct SubMesh
{
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

struct Bounds
{
    Vector3 min{0.0f};
    Vector3 max{0.0f};
    [[nodiscard]] Vector3 Center() const noexcept { return (min + max) * 0.5f; }
    [[nodiscard]] Vector3 Size() const noexcept { return max - min; }
};

// A run of a mesh's indices with the box around its triangles. A mesh drawn alone leaves out
// the runs outside the view: the sea spans far more than the screen shows.
struct MeshCluster
{
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    Bounds bounds;
};

class Mesh;

// A thin shape with two opposite flat faces (a saw blade): a view sees one of them at most,
// and the GL culls the other only after shading and setting up its triangles. The same mesh
// without its first face and without its second (the same vertices), and a triangle of the
// first face wound as its triangles are, whose winding on screen tells which face is culled.
struct MeshFaces
{
    std::shared_ptr<Mesh> withoutFirst;
    std::shared_ptr<Mesh> withoutSecond;
    Vector3 firstFace[3];
};

class Mesh
{
public:
    explicit Mesh(std::string name = "Mesh") : m_name(std::move(name)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }

    // Missing normals, colours, uvs or tints are filled (normals recalculated, white, zero, one) when the
    // positions are set; the other arrays must match the positions in length.
    void SetPositions(std::vector<Vector3> positions);
    void SetNormals(std::vector<Vector3> normals);
    void SetColors(std::vector<Color> colors);
    void SetUVs(std::vector<Vector2> uvs);
    // How much of the renderer's material colour each vertex takes: 1 (the default) multiplies
    // the vertex colour by it, 0 keeps the vertex colour as it is. A mesh merged from parts of
    // fixed colours and side-coloured parts is one instance whose material colours only the latter.
    void SetTints(std::vector<float> tints);
    // Flat shaded: every triangle takes the normal and colour of its last vertex (GL's provoking
    // vertex) all over, so that flat faces may share their corners (fewer vertices to shade);
    // the mesh's builder puts each face's normal at the last vertex of each of its triangles.
    void SetFlatShaded(bool flat);
    [[nodiscard]] bool FlatShaded() const noexcept { return m_flatShaded; }
    // Sets the indices and makes them one sub-mesh.
    void SetIndices(std::vector<uint32_t> indices);
    void SetSubMeshes(std::vector<SubMesh> subMeshes);
    // Cuts the first sub-mesh into pieces the renderer may leave out (see MeshCluster); they
    // must cover it, in order, each once. Empty (the default): the mesh is drawn whole.
    void SetClusters(std::vector<MeshCluster> clusters);
    // Marks the mesh as two-faced (see MeshFaces); the renderer then draws the variant without
    // the face the view would cull. Any later edit drops the variants.
    void SetFaces(MeshFaces faces);
    // The variants, null when the mesh is not two-faced.
    [[nodiscard]] const MeshFaces* Faces() const noexcept
    {
        return m_faces.withoutFirst ? &m_faces : nullptr;
    }

    [[nodiscard]] const std::vector<Vector3>& Positions() const noexcept { return m_positions; }
    [[nodiscard]] const std::vector<Vector3>& Normals() const noexcept { return m_normals; }
    [[nodiscard]] const std::vector<Color>& Colors() const noexcept { return m_colors; }
    [[nodiscard]] const std::vector<Vector2>& UVs() const noexcept { return m_uvs; }
    [[nodiscard]] const std::vector<float>& Tints() const noexcept { return m_tints; }
    [[nodiscard]] const std::vector<uint32_t>& Indices() const noexcept { return m_indices; }
    [[nodiscard]] const std::vector<SubMesh>& SubMeshes() const noexcept { return m_subMeshes; }
    [[nodiscard]] const std::vector<MeshCluster>& Clusters() const noexcept { return m_clusters; }
    [[nodiscard]] int TriangleCount() const noexcept { return static_cast<int>(m_indices.size() / 3); }
    [[nodiscard]] const Bounds& GetBounds() const noexcept { return m_bounds; }

    // Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();
    // Paints every vertex one colour.
    void SetColor(const Color& color);
    // Index ranges, array lengths and sub-meshes agree; `error` says what does not.
    [[nodiscard]] bool IsValid(std::string* error = nullptr) const;
    // Bumped by every edit; the GPU copy is refreshed when it differs.
    [[nodiscard]] uint64_t Version() const noexcept { return m_version; }

    // ---- GPU side (the renderer's business)
    // Uploads when the GPU copy is missing, stale or from an older context. Answers the
    // vertex array, 0 when there is nothing to draw.
    unsigned Upload();
    // The uploaded index buffer (bound in the vertex array Upload answers).
    [[nodiscard]] unsigned IndexBuffer() const noexcept { return m_indexBuffer; }

private:
    void Edited();
    void ReleaseGpu() noexcept;

    std::string m_name;
    std::vector<Vector3> m_positions;
    std::vector<Vector3> m_normals;
    std::vector<Color> m_colors;
    std::vector<Vector2> m_uvs;
    std::vector<float> m_tints;
    std::vector<uint32_t> m_indices;
    std::vector<SubMesh> m_subMeshes;
    std::vector<MeshCluster> m_clusters;
    MeshFaces m_faces; // none: withoutFirst null
    bool m_flatShaded = false;
    Bounds m_bounds;
    uint64_t m_version = 1;

    unsigned m_vao = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    uint64_t m_gpuVersion = 0;
    uint64_t m_gpuGeneration = 0;
};

} // namespace Engine
