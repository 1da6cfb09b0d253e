#include "Engine/UI/CanvasRenderer.h"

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

} // namespace

CanvasRenderer::~CanvasRenderer()
{
    if (m_context && SDL_GL_GetCurrentContext() == m_context)
        ReleaseGl();
}

void CanvasRenderer::ReleaseGl()
{
    for (auto& [key, texture] : m_textures)
        glDeleteTextures(1, &texture.name);
    m_textures.clear();
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    if (m_ibo)
        glDeleteBuffers(1, &m_ibo);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    m_vao = m_vbo = m_ibo = 0;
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

unsigned CanvasRenderer::TextureFor(const std::shared_ptr<const CanvasTexture>& texture)
{
    GpuTexture& gpu = m_textures[texture.get()];
    if (gpu.source.expired() && gpu.name)
        gpu.version = 0; // the address was reused by a new texture
    gpu.source = texture;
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
        m_vao = m_vbo = m_ibo = 0;
        m_buffersValid = false;
        m_context = context;
    }
    const auto* registry = m_world->FindSystem<CanvasRegistry>();
    if (!registry || !EnsureProgram())
        return;

    // Forget textures whose owners are gone.
    for (auto it = m_textures.begin(); it != m_textures.end();)
    {
        if (it->second.source.expired())
        {
            glDeleteTextures(1, &it->second.name);
            it = m_textures.erase(it);
        }
        else
            ++it;
    }

    m_drawn.clear();
    registry->SortedRootCanvases(m_canvases);
    for (Canvas* canvas : m_canvases)
    {
        m_graphics.clear();
        canvas->CollectGraphics(m_graphics);
        const float scale = canvas->ScaleFactor();
        const Rect canvasUnits = canvas->CanvasUnitsRect(); // the same for the whole tree
        for (Graphic* graphic : m_graphics)
        {
            const RectTransform* rect = graphic->GetRectTransform();
            if (!rect)
                continue;
            Rect local;
            Vector2 pivot;
            rect->LocalRectAndPivot(canvasUnits, local, pivot);
            const VertexHelper& mesh = graphic->Mesh(local);
            if (mesh.IndexCount() == 0)
                continue;
            m_drawn.push_back({graphic, &mesh, graphic->MeshStamp(), pivot, scale, graphic->Tint(),
                               graphic->MainTexture()});
        }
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
    for (const Batch& batch : m_batches)
    {
        TextureFor(batch.texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(batch.firstIndex * sizeof(uint32_t)));
        ++m_drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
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
    m_vertices.clear();
    m_indices.clear();
    // The batches hold their textures until the next build, as the buffers drawn from them do.
    m_batches.clear();
    m_buffersValid = false;
    for (const DrawnGraphic& drawn : m_drawn)
    {
        const VertexHelper& mesh = *drawn.mesh;
        const Vector2 pivot = drawn.pivot;
        const float scale = drawn.scale;
        const Color tint = drawn.tint;
        const auto base = static_cast<uint32_t>(m_vertices.size());
        uint8_t alpha = 0; // the most opaque vertex
        for (const UIVertex& v : mesh.Vertices())
        {
            m_vertices.push_back({(pivot.x + v.position.x) * scale, (pivot.y + v.position.y) * scale, v.uv0.x,
                                  v.uv0.y, Scale(v.color.r, tint.r), Scale(v.color.g, tint.g),
                                  Scale(v.color.b, tint.b), Scale(v.color.a, tint.a)});
            alpha = std::max(alpha, m_vertices.back().a);
        }
        if (alpha == 0)
        {
            // Wholly see-through (a clear surface that only catches the pointer): blending
            // it leaves every pixel as it was, and software GL would still fill them all.
            m_vertices.resize(base);
            continue;
        }
        mesh.Runs(m_runs);
        for (const VertexRun& run : m_runs)
        {
            std::shared_ptr<const CanvasTexture> texture = run.texture ? run.texture : drawn.texture;
            if (!texture)
                texture = CanvasTexture::White();
            if (m_batches.empty() || m_batches.back().texture != texture)
                m_batches.push_back({texture, m_indices.size(), 0});
            for (size_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i)
                m_indices.push_back(base + mesh.Indices()[i]);
            m_batches.back().indexCount += run.indexCount;
        }
    }
    m_runs.clear();
    std::swap(m_drawn, m_uploaded);
}

} // namespace Engine
