#pragma once
// Draws the canvases over the cameras' picture: every graphic's vertex stream, in drawing
// order, batched into one GL vertex buffer. The textures share one GL texture, the atlas (see
// CanvasAtlas.h), so consecutive graphics of different textures are drawn by one call and the
// order of overlapping graphics stays the drawing order. A texture too big for the atlas, or a
// run whose texture coordinates leave its texture (a clamped edge the atlas cannot give), is
// drawn with a GL texture of its own, in a call of its own. While the graphics drawn, their
// streams, places, scales and tints are those of the last frame, the buffers uploaded then are
// drawn again as they are.
// Textures are uploaded when first used and again when their version changes. With no GL
// context current (headless) it does nothing, and layout and hit-testing are unaffected.

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/World.h"
#include "Engine/Render/GraphicsDevice.h"
#include "Engine/UI/CanvasAtlas.h"
#include "Engine/UI/VertexHelper.h"

#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Engine
{

class Canvas;
class CanvasTexture;
class Component;
class GameObject;
class Graphic;

class CanvasRenderer final : public ISystem
{
public:
    // `shareAtlas` false draws every texture with a GL texture of its own (what the atlas is
    // compared with).
    explicit CanvasRenderer(World& world, bool shareAtlas = true);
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
        std::shared_ptr<const CanvasTexture> texture; // null: the atlas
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
        unsigned name = 0;          // its own GL texture, for runs drawn apart from the atlas
        uint64_t version = 0;       // of the pixels in `name`
        AtlasRect place;            // in the atlas (width 0: none)
        uint64_t placedVersion = 0; // of the pixels written at `place`
        uint64_t firstUse = 0;      // the order textures were first drawn in: atlas layouts repeat
        uint64_t lastBuild = 0;     // the last build of the buffers that drew it from the atlas
        bool apart = false;         // never in the atlas (too big, or no room left)
    };
    // A run's texture as drawn: u' = offsetU + u * scaleU (likewise v), in `texture` (null: the atlas).
    struct RunTarget
    {
        const std::shared_ptr<const CanvasTexture>* texture;
        float scaleU, offsetU, scaleV, offsetV;
    };
    // Adds the graphics of `object`'s tree in drawing order (as Canvas::CollectGraphics), laid
    // out on the way down: each element's rectangle is worked out once, from its parent's
    // (`parentRect`), not again for every graphic under it.
    void CollectFrom(const GameObject& object, const Rect& parentRect, const Rect& canvasUnits, float scale);
    // The component as a graphic, or null; remembered per type, which is far cheaper than the cast.
    [[nodiscard]] Graphic* AsGraphic(Component& component);
    bool EnsureProgram();
    [[nodiscard]] bool SameAsUploaded() const;
    void BuildBuffers();
    // False when the atlas changed its layout part-way, leaving what was written stale.
    bool FillBuffers();
    void AddGraphic(const DrawnGraphic& drawn);
    [[nodiscard]] RunTarget TargetFor(const std::shared_ptr<const CanvasTexture>& texture, Vector2 uvMin,
                                      Vector2 uvMax);
    [[nodiscard]] GpuTexture& Entry(const std::shared_ptr<const CanvasTexture>& texture);
    [[nodiscard]] bool PlaceInAtlas(GpuTexture& gpu, const CanvasTexture& texture);
    void RepackAtlas(GpuTexture& adding, const CanvasTexture& texture);
    // The last batch, or a new one when it draws from another texture.
    Batch& BatchFor(const RunTarget& target);
    void UploadAtlas();
    unsigned TextureFor(const std::shared_ptr<const CanvasTexture>& texture);
    void ReleaseGl();

    World* m_world;
    bool m_shareAtlas;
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
    uint64_t m_textureUses = 0; // first uses handed out
    uint64_t m_builds = 0;      // builds of the buffers so far
    CanvasAtlas m_atlas;
    unsigned m_atlasName = 0;
    int m_atlasGlHeight = 0; // the height the GL atlas was made with
    int m_drawCalls = 0;
    bool m_uploadedLastFrame = false;
    bool m_buffersValid = false; // the GL buffers hold what m_uploaded describes
    // The frame's lists, kept between frames so that drawing allocates nothing once grown.
    std::vector<GpuVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<Batch> m_batches;
    std::vector<Canvas*> m_canvases;
    struct KnownType
    {
        const std::type_info* type;
        bool graphic;
    };
    std::array<KnownType, 64> m_knownTypes{}; // component types met, whether each is a graphic
    std::vector<VertexRun> m_runs;
    std::vector<uint32_t> m_remap;        // a run's stream vertex -> buffer vertex (NO_VERTEX: none yet)
    std::vector<GpuTexture*> m_repacking; // the atlas's textures, in the order they are placed again
    std::vector<DrawnGraphic> m_drawn;    // this frame's graphics with triangles, in order
    std::vector<DrawnGraphic> m_uploaded; // what the GL buffers were built from
};

} // namespace Engine
