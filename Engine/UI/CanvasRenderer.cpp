#include "Engine/UI/CanvasRenderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/GraphicsDevice.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace Engine
{
namespace
{

const char* VERTEX_BODY = R"(
uniform vec2 uScreen;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* FRAGMENT_BODY = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main()
{
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

uint8_t Scale(uint8_t value, float factor)
{
    return static_cast<uint8_t>(static_cast<float>(value) * Clamp01(factor) + 0.5f);
}

// The atlas: as wide as a row of seven glyph atlases, growing taller as textures come.
constexpr int ATLAS_WIDTH = 2048;
constexpr int ATLAS_START_HEIGHT = 512;
constexpr int ATLAS_MAX_HEIGHT = 2048;
constexpr uint32_t NO_VERTEX = 0xFFFFFFFFu;

bool InsideTexture(Vector2 uvMin, Vector2 uvMax)
{
    return uvMin.x >= 0.0f && uvMin.y >= 0.0f && uvMax.x <= 1.0f && uvMax.y <= 1.0f;
}

// Writes a texture's texels at `place` in the bound atlas, and the rim around them with
// copies of its edge texels (the corners with its corner texels).
void WritePlace(const CanvasTexture& texture, const AtlasRect& place)
{
    static_assert(CanvasAtlas::GUTTER == 1, "the rim is one texel wide");
    const int w = texture.Width();
    const int h = texture.Height();
    const int left = place.x - 1;
    const int right = place.x + w;
    const int bottom = place.y - 1;
    const int top = place.y + h;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    auto copy = [&](int toX, int toY, int fromX, int fromY, int width, int height)
    {
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, fromX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, fromY);
        glTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture.Pixels().data());
    };
    copy(place.x, place.y, 0, 0, w, h);
    copy(left, place.y, 0, 0, 1, h);
    copy(right, place.y, w - 1, 0, 1, h);
    copy(place.x, bottom, 0, 0, w, 1);
    copy(place.x, top, 0, h - 1, w, 1);
    copy(left, bottom, 0, 0, 1, 1);
    copy(right, bottom, w - 1, 0, 1, 1);
    copy(left, top, 0, h - 1, 1, 1);
    copy(right, top, w - 1, h - 1, 1, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

} // namespace

CanvasRenderer::CanvasRenderer(World& world, bool shareAtlas)
    : m_world(&world), m_shareAtlas(shareAtlas), m_atlas(ATLAS_WIDTH, ATLAS_START_HEIGHT, ATLAS_MAX_HEIGHT)
{
    m_canvases.reserve(256); // every ship's label is a canvas of its own
    m_drawn.reserve(512);    // and one or two graphics; the two lists swap at each upload
    m_uploaded.reserve(512);
    m_remap.reserve(4096);
    m_repacking.reserve(64);
}

CanvasRenderer::~CanvasRenderer()
{
    if (m_context && SDL_GL_GetCurrentContext() == m_context)
        ReleaseGl();
}

void CanvasRenderer::ReleaseGl()
{
    for (auto& [key, texture] : m_textures)
        if (texture.name)
            glDeleteTextures(1, &texture.name);
    m_textures.clear();
    if (m_atlasName)
        glDeleteTextures(1, &m_atlasName);
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    if (m_ibo)
        glDeleteBuffers(1, &m_ibo);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    m_vao = m_vbo = m_ibo = m_atlasName = 0;
    m_atlas.Clear();
    m_buffersValid = false;
}

bool CanvasRenderer::EnsureProgram()
{
    if (m_shader.IsValid() && m_vao)
        return true;
    if (!m_shader.Build(VERTEX_BODY, FRAGMENT_BODY))
        return false;
    m_screenLocation = m_shader.Uniform("uScreen");
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offsetof(GpuVertex, r)));
    glBindVertexArray(0);
    return true;
}

CanvasRenderer::GpuTexture& CanvasRenderer::Entry(const std::shared_ptr<const CanvasTexture>& texture)
{
    GpuTexture& gpu = m_textures[texture.get()];
    if (gpu.source.expired())
    {
        // New, or the address of a texture gone since: nothing of the old one is kept.
        if (gpu.name)
            glDeleteTextures(1, &gpu.name);
        gpu = {};
        gpu.source = texture;
        gpu.firstUse = ++m_textureUses;
    }
    return gpu;
}

unsigned CanvasRenderer::TextureFor(const std::shared_ptr<const CanvasTexture>& texture)
{
    GpuTexture& gpu = Entry(texture);
    if (!gpu.name)
        glGenTextures(1, &gpu.name);
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    if (gpu.version != texture->Version())
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gpu.version = texture->Version();
    }
    return gpu.name;
}

bool CanvasRenderer::PlaceInAtlas(GpuTexture& gpu, const CanvasTexture& texture)
{
    if (gpu.apart)
        return false;
    if (gpu.place.width == texture.Width() && gpu.place.height == texture.Height())
        return true;
    // New, or it changed its size (a glyph atlas grew): the old place is left unused until the
    // atlas is laid out again.
    if (!m_atlas.Takes(texture.Width(), texture.Height()))
    {
        gpu.apart = true;
        gpu.place = {};
        return false;
    }
    gpu.placedVersion = 0;
    if (m_atlas.Place(texture.Width(), texture.Height(), gpu.place))
        return true;
    RepackAtlas(gpu, texture);
    return !gpu.apart;
}

void CanvasRenderer::RepackAtlas(GpuTexture& adding, const CanvasTexture& texture)
{
    adding.place = {0, 0, texture.Width(), texture.Height()};
    // Only what this build drew so far keeps a place: the rest (textures gone, or still held
    // but not drawn now) would take room the frame needs; each gets a new place when drawn again.
    m_repacking.clear();
    for (auto& [key, gpu] : m_textures)
    {
        if (gpu.place.width > 0 && gpu.lastBuild == m_builds && !gpu.source.expired())
            m_repacking.push_back(&gpu);
        else
            gpu.place = {};
    }
    // Tallest first wastes the least shelf; the first use breaks ties, so that a run lays the
    // atlas out as every other run does.
    std::sort(m_repacking.begin(), m_repacking.end(),
              [](const GpuTexture* a, const GpuTexture* b)
              {
                  return a->place.height != b->place.height ? a->place.height > b->place.height
                                                            : a->firstUse < b->firstUse;
              });
    m_atlas.Clear();
    for (GpuTexture* gpu : m_repacking)
    {
        gpu->placedVersion = 0;
        if (!m_atlas.Place(gpu->place.width, gpu->place.height, gpu->place))
        {
            Log::Warning("[Canvas] The interface atlas is full: a texture is drawn by itself");
            gpu->apart = true;
            gpu->place = {};
        }
    }
}

CanvasRenderer::RunTarget CanvasRenderer::TargetFor(const std::shared_ptr<const CanvasTexture>& texture,
                                                    Vector2 uvMin, Vector2 uvMax)
{
    const bool single = texture->Width() == 1 && texture->Height() == 1; // the same colour at any uv
    if (m_shareAtlas && (single || InsideTexture(uvMin, uvMax)))
    {
        GpuTexture& gpu = Entry(texture);
        gpu.lastBuild = m_builds;
        if (PlaceInAtlas(gpu, *texture))
        {
            // Powers of two: the scales and offsets are exact, u' rounds once.
            const float w = static_cast<float>(m_atlas.Width());
            const float h = static_cast<float>(m_atlas.Height());
            const AtlasRect& p = gpu.place;
            if (single)
                return {nullptr, 0.0f, (static_cast<float>(p.x) + 0.5f) / w, 0.0f,
                        (static_cast<float>(p.y) + 0.5f) / h};
            return {nullptr, static_cast<float>(p.width) / w, static_cast<float>(p.x) / w,
                    static_cast<float>(p.height) / h, static_cast<float>(p.y) / h};
        }
    }
    return {&texture, 1.0f, 0.0f, 1.0f, 0.0f};
}

void CanvasRenderer::UploadAtlas()
{
    if (!m_atlasName)
        glGenTextures(1, &m_atlasName);
    glBindTexture(GL_TEXTURE_2D, m_atlasName);
    if (m_atlasGlHeight != m_atlas.Height())
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_atlas.Width(), m_atlas.Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_atlasGlHeight = m_atlas.Height();
        for (auto& [key, gpu] : m_textures)
            gpu.placedVersion = 0;
    }
    for (auto& [key, gpu] : m_textures)
    {
        if (gpu.place.width == 0)
            continue;
        const std::shared_ptr<const CanvasTexture> texture = gpu.source.lock();
        if (texture && gpu.placedVersion != texture->Version() && gpu.place.width == texture->Width() &&
            gpu.place.height == texture->Height())
        {
            WritePlace(*texture, gpu.place);
            gpu.placedVersion = texture->Version();
        }
    }
}

void CanvasRenderer::Render()
{
    m_drawCalls = 0;
    void* context = SDL_GL_GetCurrentContext();
    if (!context)
        return;
    if (context != m_context)
    {
        // A new context: the old one's objects are gone with it.
        m_textures.clear();
        m_vao = m_vbo = m_ibo = m_atlasName = 0;
        m_atlasGlHeight = 0;
        m_atlas.Clear();
        m_buffersValid = false;
        m_context = context;
    }
    const auto* registry = m_world->FindSystem<CanvasRegistry>();
    if (!registry || !EnsureProgram())
        return;

    // Forget textures whose owners are gone (their atlas places stay unused until it is laid
    // out again). One that changed its size behind the graphics needs a new place, and the
    // buffers new texture coordinates.
    for (auto it = m_textures.begin(); it != m_textures.end();)
    {
        const std::shared_ptr<const CanvasTexture> texture = it->second.source.lock();
        if (!texture)
        {
            if (it->second.name)
                glDeleteTextures(1, &it->second.name);
            it = m_textures.erase(it);
            continue;
        }
        const AtlasRect& place = it->second.place;
        if (place.width > 0 && (place.width != texture->Width() || place.height != texture->Height()))
            m_buffersValid = false;
        ++it;
    }

    m_drawn.clear();
    registry->SortedRootCanvases(m_canvases);
    for (const Canvas* canvas : m_canvases)
    {
        const float scale = canvas->ScaleFactor();
        const Rect canvasUnits = Canvas::CanvasUnitsRect(scale); // the same for the whole tree
        CollectFrom(canvas->GetGameObject(), canvasUnits, canvasUnits, scale);
    }
    m_uploadedLastFrame = !SameAsUploaded();
    if (m_uploadedLastFrame)
        BuildBuffers();
    if (m_batches.empty())
        return;

    glViewport(0, 0, Screen::Width(), Screen::Height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_shader.Use();
    glUniform2f(m_screenLocation, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    if (m_uploadedLastFrame)
    {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(GpuVertex)),
                     m_vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(uint32_t)),
                     m_indices.data(), GL_STREAM_DRAW);
        m_buffersValid = true;
    }
    glActiveTexture(GL_TEXTURE0);
    if (m_shareAtlas)
        UploadAtlas(); // also when the buffers are kept: a glyph may have come into a glyph atlas
    for (const Batch& batch : m_batches)
    {
        if (batch.texture)
            TextureFor(batch.texture);
        else
            glBindTexture(GL_TEXTURE_2D, m_atlasName);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(batch.firstIndex * sizeof(uint32_t)));
        ++m_drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void CanvasRenderer::CollectFrom(const GameObject& object, const Rect& parentRect, const Rect& canvasUnits,
                                 float scale)
{
    if (!object.IsActiveInHierarchy())
        return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    const bool isCanvas = object.GetComponent<Canvas>() != nullptr;
    // As RectTransform::CanvasRect has it: a canvas is laid out as the whole canvas, and an
    // object with no rectangle hands its parent's down.
    const Rect own = isCanvas ? canvasUnits : rect ? rect->CanvasRectIn(parentRect) : parentRect;
    if (rect)
        for (const auto& component : object.Components())
        {
            Graphic* graphic = AsGraphic(*component);
            if (!graphic || !graphic->IsActiveAndEnabled())
                continue;
            Rect local;
            Vector2 pivot;
            RectTransform::SplitAtPivot(own, isCanvas ? Vector2{0.5f} : rect->Pivot(), local, pivot);
            const VertexHelper& mesh = graphic->Mesh(local);
            if (mesh.IndexCount() == 0)
                continue;
            m_drawn.push_back({graphic, &mesh, graphic->MeshStamp(), pivot, scale, graphic->Tint(),
                               graphic->MainTexture()});
        }
    for (const Transform* child : object.GetTransform().Children())
        CollectFrom(child->GetGameObject(), own, canvasUnits, scale);
}

Graphic* CanvasRenderer::AsGraphic(Component& component)
{
    const std::type_info* type = &typeid(component);
    // A slot per type, chosen by its address; a type that finds its slot taken asks the cast.
    KnownType& known = m_knownTypes[(reinterpret_cast<uintptr_t>(type) >> 4) % m_knownTypes.size()];
    if (known.type == type)
        return known.graphic ? static_cast<Graphic*>(&component) : nullptr;
    auto* graphic = dynamic_cast<Graphic*>(&component);
    known = {type, graphic != nullptr};
    return graphic;
}

bool CanvasRenderer::SameAsUploaded() const
{
    if (!m_buffersValid || m_drawn.size() != m_uploaded.size())
        return false;
    for (size_t i = 0; i < m_drawn.size(); ++i)
    {
        const DrawnGraphic& now = m_drawn[i];
        const DrawnGraphic& then = m_uploaded[i];
        if (now.graphic != then.graphic || now.meshStamp != then.meshStamp || now.pivot != then.pivot ||
            now.scale != then.scale || !(now.tint == then.tint) || now.texture != then.texture)
            return false;
    }
    return true;
}

void CanvasRenderer::BuildBuffers()
{
    m_buffersValid = false;
    ++m_builds;
    // Each new layout placed at least one more texture for good (or set it apart), so this ends.
    while (!FillBuffers())
    {
    }
    m_runs.clear();
    std::swap(m_drawn, m_uploaded);
}

bool CanvasRenderer::FillBuffers()
{
    m_vertices.clear();
    m_indices.clear();
    // The batches hold their textures until the next build, as the buffers drawn from them do.
    m_batches.clear();
    const uint64_t layout = m_atlas.Generation();
    for (const DrawnGraphic& drawn : m_drawn)
    {
        AddGraphic(drawn);
        if (m_atlas.Generation() != layout)
            return false;
    }
    return true;
}

CanvasRenderer::Batch& CanvasRenderer::BatchFor(const RunTarget& target)
{
    const CanvasTexture* texture = target.texture ? target.texture->get() : nullptr;
    if (m_batches.empty() || m_batches.back().texture.get() != texture)
        m_batches.push_back({target.texture ? *target.texture : nullptr, m_indices.size(), 0});
    return m_batches.back();
}

void CanvasRenderer::AddGraphic(const DrawnGraphic& drawn)
{
    const VertexHelper& mesh = *drawn.mesh;
    const Vector2 pivot = drawn.pivot;
    const float scale = drawn.scale;
    const Color tint = drawn.tint;
    // Scaling is monotonic: the most opaque vertex before the tint is the most opaque after it.
    uint8_t alpha = 0;
    for (const UIVertex& v : mesh.Vertices())
        alpha = std::max(alpha, v.color.a);
    if (Scale(alpha, tint.a) == 0)
        return; // wholly see-through (a clear surface that only catches the pointer): blending
                // it leaves every pixel as it was, and software GL would still fill them all.
    auto vertex = [&](const UIVertex& v, const RunTarget& target) -> GpuVertex
    {
        return {(pivot.x + v.position.x) * scale,
                (pivot.y + v.position.y) * scale,
                target.offsetU + v.uv0.x * target.scaleU,
                target.offsetV + v.uv0.y * target.scaleV,
                Scale(v.color.r, tint.r),
                Scale(v.color.g, tint.g),
                Scale(v.color.b, tint.b),
                Scale(v.color.a, tint.a)};
    };
    const auto& white = CanvasTexture::White();
    mesh.Runs(m_runs);
    if (m_runs.size() == 1)
    {
        // One texture for the whole stream (most graphics): its vertices in order.
        const auto& texture = m_runs[0].texture ? m_runs[0].texture : drawn.texture ? drawn.texture : white;
        Vector2 uvMin{1.0f}, uvMax{0.0f};
        for (const UIVertex& v : mesh.Vertices())
        {
            uvMin = {std::min(uvMin.x, v.uv0.x), std::min(uvMin.y, v.uv0.y)};
            uvMax = {std::max(uvMax.x, v.uv0.x), std::max(uvMax.y, v.uv0.y)};
        }
        const RunTarget target = TargetFor(texture, uvMin, uvMax);
        const auto base = static_cast<uint32_t>(m_vertices.size());
        for (const UIVertex& v : mesh.Vertices())
            m_vertices.push_back(vertex(v, target));
        BatchFor(target).indexCount += mesh.Indices().size();
        for (const uint32_t index : mesh.Indices())
            m_indices.push_back(base + index);
        return;
    }
    // Runs of several textures, each placed where its own texture is: the vertices a run uses
    // are written for it (again, should two runs share one).
    for (const VertexRun& run : m_runs)
    {
        const auto& texture = run.texture ? run.texture : drawn.texture ? drawn.texture : white;
        Vector2 uvMin{1.0f}, uvMax{0.0f};
        for (size_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i)
        {
            const Vector4& uv = mesh.Vertices()[mesh.Indices()[i]].uv0;
            uvMin = {std::min(uvMin.x, uv.x), std::min(uvMin.y, uv.y)};
            uvMax = {std::max(uvMax.x, uv.x), std::max(uvMax.y, uv.y)};
        }
        const RunTarget target = TargetFor(texture, uvMin, uvMax);
        m_remap.assign(mesh.Vertices().size(), NO_VERTEX);
        BatchFor(target).indexCount += run.indexCount;
        for (size_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i)
        {
            const uint32_t index = mesh.Indices()[i];
            if (m_remap[index] == NO_VERTEX)
            {
                m_remap[index] = static_cast<uint32_t>(m_vertices.size());
                m_vertices.push_back(vertex(mesh.Vertices()[index], target));
            }
            m_indices.push_back(m_remap[index]);
        }
    }
}

} // namespace Engine
