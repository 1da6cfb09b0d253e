#pragma once
// The renderer: a system of the world that, at the end of each frame, draws every enabled
// camera (before-render hooks, opaque batches, transparent batches, particles, lines,
// after-render hooks) and then the overlay passes (the interface canvases).
//
// Draw calls stay few: renderers that share a mesh, a shader kind and a texture are drawn in
// one instanced call whatever their colours (the colour travels with each instance); all
// particles of one texture go in one call, all lines in one.
//
// Without a GL context (headless) Render does nothing: components still register and the
// cameras' math works, but no GL function is called.

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/World.h"
#include "Engine/Render/RenderLayout.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine
{

class Camera;
class Light;
class LineRenderer;
class Material;
class Mesh;
struct MeshFaces;
class MeshRenderer;
class ParticleSystem;
class ShaderProgram;
class Texture;
class Transform;

struct RenderStats
{
    int drawCalls = 0; // GL draw calls of the last frame, overlays excluded
    int cameras = 0;   // cameras drawn
    int instances = 0; // mesh instances drawn (summed over cameras)
    int particles = 0; // particle quads drawn
    int triangles = 0;
};

class Renderer final : public ISystem
{
public:
    explicit Renderer(World& world);
    ~Renderer() override;

    void Render() override;
    // After everything else: the interface draws over the world.
    [[nodiscard]] int Order() const override { return 1000; }

    [[nodiscard]] const RenderStats& Stats() const noexcept { return m_stats; }

    // A pass drawn after all cameras, each frame, lower order first (equal orders in the order
    // added). The pass finds the viewport on the whole screen, depth test off, blending on.
    int AddOverlayPass(std::function<void()> draw, int order = 0);
    void RemoveOverlayPass(int id);

    // Mirrored views swap which winding is the front (a mirror reverses every triangle).
    // Process-wide graphics state, read when each camera draws.
    static void SetInvertCulling(bool invert) noexcept;
    [[nodiscard]] static bool InvertCulling() noexcept;

    // ---- Registration (called by the components when enabled and disabled)
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    void Register(MeshRenderer& renderer);
    void Unregister(MeshRenderer& renderer);
    void Register(Light& light);
    void Unregister(Light& light);
    void Register(LineRenderer& line);
    void Unregister(LineRenderer& line);
    void Register(ParticleSystem& particles);
    void Unregister(ParticleSystem& particles);
    [[nodiscard]] const std::vector<Camera*>& Cameras() const noexcept { return m_cameras; }
    [[nodiscard]] Light* MainLight() const noexcept;

private:
    // One instance of one sub-mesh. Items that agree on everything but the instance are drawn
    // in one call; the sort puts opaque first, then groups by kind, texture and mesh.
    struct BatchItem
    {
        bool transparent;
        int kind; // ShaderKind
        Texture* texture;
        const Material* water; // water materials carry uniforms: they batch only with themselves
        Mesh* mesh;
        uint32_t subMesh;
        const Material* material; // the material the batch's uniforms are read from
        uint32_t order = 0;       // place in the frame's list (and in m_itemInstances): equal keys keep it
    };

    struct DynamicRun
    {
        Texture* texture;
        size_t firstVertex;
        size_t vertexCount;
    };
    // Which soft dots may be drawn as points on a camera.
    struct PointFit
    {
        float pixelsPerUnit = 0.0f; // a world unit's pixels on screen where w = 1; 0: no points
        float inverseWidth = 0.0f;  // of the viewport, 1 / pixels
        float inverseHeight = 0.0f;
        float maxSize = 0.0f; // the largest point the GL draws, pixels
        [[nodiscard]] bool Fits(const Matrix4& viewProjection, const Vector3& position,
                                float size) const noexcept;
    };
    struct OverlayPass
    {
        int id;
        int order;
        std::function<void()> draw;
        bool removed;
    };
    struct GpuState;

    bool EnsureGpu();
    void DrawCamera(Camera& camera);
    void CollectBatches(const Camera& camera);
    void DrawBatches(const Matrix4& viewProjection, bool transparent);
    [[nodiscard]] Matrix4 ModelMatrix(const Transform& transform);
    [[nodiscard]] const Matrix4& ParentWorldMatrix(const Transform& parent);
    // The sine under which a two-faced mesh's face counts as seen edge on (see MeshFaces).
    static constexpr float EDGE_ON = 0.05f;
    [[nodiscard]] static Mesh* WithoutCulledFace(Mesh& mesh, const MeshFaces& faces,
                                                 const Matrix4& modelViewProjection);
    bool LeaveOutHiddenClusters(const Mesh& mesh, const Matrix4& viewProjection, const InstanceData& instance,
                                float rise);
    void DrawParticles(const Camera& camera, const Matrix4& viewProjection);
    void DrawLines(const Camera& camera, const Matrix4& viewProjection);
    void UploadDynamic();
    void DrawDynamicRun(const Matrix4& viewProjection, const DynamicRun& run, int mode);
    [[nodiscard]] PointFit FitFor(const Camera& camera) const;
    void DrawPoints(const Matrix4& viewProjection, const DynamicRun& run, float pixelsPerUnit);
    DynamicVertex* AddVertices(size_t count);
    void PushQuad(const Vector3& center, const Vector3& halfRight, const Vector3& halfUp, const Color& color);
    void PushDot(const Vector3& center, const Vector3& halfRight, const Vector3& halfUp, uint32_t color);
    void DrawOverlays();
    void InsertOverlay(OverlayPass pass);

    World& m_world;
    std::vector<Camera*> m_cameras;
    std::vector<MeshRenderer*> m_meshRenderers;
    std::vector<Light*> m_lights;
    std::vector<LineRenderer*> m_lines;
    std::vector<ParticleSystem*> m_particleSystems;
    std::vector<OverlayPass> m_overlays;      // sorted by order, then by addition
    std::vector<OverlayPass> m_addedOverlays; // added while the passes run
    bool m_drawingOverlays = false;
    int m_nextOverlayId = 1;

    std::vector<BatchItem> m_items;            // reused each camera
    std::vector<InstanceData> m_itemInstances; // by BatchItem::order
    std::vector<InstanceData> m_instanceData;  // in the sorted items' order, as uploaded
    std::vector<uint32_t> m_visibleIndices;    // a mesh's clusters in view (see MeshCluster)
    // This camera's world matrices of the drawn renderers' parents (a ship's parts share their
    // hull's), by open addressing on the transform's address; a full table computes the rest.
    static constexpr size_t PARENT_SLOTS = 4096;
    std::vector<const Transform*> m_parentKeys;
    std::vector<Matrix4> m_parentMatrices;
    size_t m_parentsKept = 0;
    Matrix4 m_unkeptParent{1.0f};                 // the answer for a parent past the table's room
    std::vector<DynamicVertex> m_dynamicVertices; // triangles, three vertices each
    size_t m_dynamicCount = 0;                    // vertices of m_dynamicVertices in use
    std::vector<DynamicRun> m_dynamicRuns;
    std::vector<DynamicVertex> m_pointVertices; // this frame's soft dots drawn as points
    std::vector<ParticleSystem*> m_particleOrder;
    std::vector<Vector3> m_linePoints;
    std::vector<Ref<Camera>> m_cameraOrder; // this frame's, by depth
    RenderStats m_stats;
    std::unique_ptr<GpuState> m_gpu;
};

} // namespace Engine
