#pragma once
// Draws the canvases over the cameras' picture: every graphic's vertex stream, in drawing
// order, batched into one GL vertex buffer, one draw call per run of equal texture. While the
// graphics drawn, their streams, places, scales and tints are those of the last frame, the
// buffers uploaded then are drawn again as they are.
// Textures are uploaded when first used and again when their version changes. With no GL
// context current (headless) it does nothing, and layout and hit-testing are unaffected.

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/World.h"
#include "Engine/Render/GraphicsDevice.h"
#include "Engine/UI/VertexHelper.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine
{

class Canvas;
class CanvasTexture;
class Graphic;

class CanvasRenderer final : public ISystem
{
public:
    explicit CanvasRenderer(World& world) : m_world(&world)
    {
        m_canvases.reserve(256); // every ship's label is a canvas of its own
        m_drawn.reserve(512);    // and one or two graphics; the two lists swap at each upload
        m_uploaded.reserve(512);
    }
    ~CanvasRenderer() override;

    void Render() override;
    // After the world's renderer (order 1000): the interface is drawn last, on top.
    [[nodiscard]] int Order() const override { return 1100; }

    [[nodiscard]] int DrawCallsLastFrame() const noexcept { return m_drawCalls; }
    [[nodiscard]] int VerticesLastFrame() const noexcept { return static_cast<int>(m_vertices.size()); }
    // Whether the last frame built and uploaded its buffers (false: it drew the kept ones).
    [[nodiscard]] bool UploadedLastFrame() const noexcept { return m_uploadedLastFrame; }

private:
    struct GpuVertex
    {
        float x, y; // screen pixels
        float u, v;
        uint8_t r, g, b, a;
    };
    struct Batch
    {
        std::shared_ptr<const CanvasTexture> texture;
        size_t firstIndex;
        size_t indexCount;
    };
    // What a graphic's vertices in the buffer were made from.
    struct DrawnGraphic
    {
        const Graphic* graphic;   // compared only: it may be gone by the next frame
        const VertexHelper* mesh; // the graphic's stream, followed only in the frame it was taken
        uint64_t meshStamp;
        Vector2 pivot;
        float scale;
        Color tint;
        std::shared_ptr<const CanvasTexture> texture; // the graphic's own
    };
    struct GpuTexture
    {
        std::weak_ptr<const CanvasTexture> source;
        unsigned name = 0;
        uint64_t version = 0;
    };
    bool EnsureProgram();
    [[nodiscard]] bool SameAsUploaded() const;
    void BuildBuffers();
    unsigned TextureFor(const std::shared_ptr<const CanvasTexture>& texture);
    void ReleaseGl();

    World* m_world;
    void* m_context = nullptr; // the GL context the objects below belong to
    ShaderProgram m_shader;
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    int m_screenLocation = -1;
    // Nodes in the block pool: a texture first drawn mid-match (a new glyph atlas) reaches no heap.
    std::unordered_map<const CanvasTexture*, GpuTexture, std::hash<const CanvasTexture*>,
                       std::equal_to<const CanvasTexture*>,
                       PoolAllocator<std::pair<const CanvasTexture* const, GpuTexture>>>
        m_textures;
    int m_drawCalls = 0;
    bool m_uploadedLastFrame = false;
    bool m_buffersValid = false; // the GL buffers hold what m_uploaded describes
    // The frame's lists, kept between frames so that drawing allocates nothing once grown.
    std::vector<GpuVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<Batch> m_batches;
    std::vector<Canvas*> m_canvases;
    std::vector<Graphic*> m_graphics;
    std::vector<VertexRun> m_runs;
    std::vector<DrawnGraphic> m_drawn;    // this frame's graphics with triangles, in order
    std::vector<DrawnGraphic> m_uploaded; // what the GL buffers were built from
};

} // namespace Engine
