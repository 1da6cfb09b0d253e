// Sections: shaders / GPU state / registration / frame / mesh batches / particles and lines /
// overlays.

#include "Engine/Render/Renderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/GraphicsDevice.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/LineRenderer.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>

namespace Engine
{
namespace
{

// Stable and without a scratch buffer: for the frame's short lists (cameras, particle systems).
template <class T, class Less> void InsertionSort(std::vector<T>& items, Less less)
{
    // An item moves left only past neighbours it is strictly less than, so equal items keep their
    // order. The work grows with the square of the length when the list is badly out of order.
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j > 0 && less(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
}

// One setting for the whole process, not one per renderer. DrawCamera's glFrontFace and
// WithoutCulledFace both read it and have to agree, or the wrong face of a two-faced mesh would be
// left out.
bool g_invertCulling = false;

// ---- Shaders

// Variants: LIT, UNLIT or WATER; TEXTURED when the material has a texture; FLAT for a flat
// shaded mesh (not water: its waves bend every face). Each variant
// passes on only what its fragments use: software GL sets up every output of every triangle.
const char* MESH_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 i_model0; // the model matrix's rows (an affine transform)
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_color;
layout(location = 8) in float a_tint; // 1: the instance's colour applies, 0: the vertex keeps its own
uniform mat4 u_viewProjection;
uniform float u_time;
uniform vec3 u_wave; // height, length, speed
uniform vec3 u_lightDirection; // the way the light travels
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
#ifdef WATER
out vec3 v_normal;
#endif
#ifdef FLAT
flat
#endif
out vec4 v_color;
#ifdef TEXTURED
out vec2 v_uv;
#endif
#ifdef WATER
out float v_crest;
#endif
void main()
{
    vec4 p = vec4(a_position, 1.0);
    vec4 world = vec4(dot(i_model0, p), dot(i_model1, p), dot(i_model2, p), 1.0);
#ifndef UNLIT
    // Normals go through the inverse transpose, so that scaled and sheared shapes keep them
    // square to their faces. Up to a factor (the determinant, whose sign the last line puts
    // back) it is the matrix of the columns' cross products: no inverse per vertex, and a
    // shape scaled flat keeps the normal of its face.
    vec3 c0 = vec3(i_model0.x, i_model1.x, i_model2.x);
    vec3 c1 = vec3(i_model0.y, i_model1.y, i_model2.y);
    vec3 c2 = vec3(i_model0.z, i_model1.z, i_model2.z);
    vec3 c12 = cross(c1, c2);
    vec3 normal = normalize((a_normal.x * c12 + a_normal.y * cross(c2, c0) + a_normal.z * cross(c0, c1)) *
                            sign(dot(c0, c12)));
#endif
#ifdef WATER
    // Two travelling sine waves across the sea; the height is their sum, the normal its slope.
    float k = 6.2831853 / max(u_wave.y, 0.01);
    vec2 d1 = vec2(0.8, 0.6);
    vec2 d2 = vec2(-0.4, 0.9);
    float p1 = k * dot(d1, world.xz) - u_time * u_wave.z * k;
    float p2 = 1.7 * k * dot(d2, world.xz) - 1.3 * u_time * u_wave.z * k;
    float a = u_wave.x / 1.5;
    world.y += a * (sin(p1) + 0.5 * sin(p2));
    vec2 slope = a * k * (cos(p1) * d1 + 0.85 * cos(p2) * d2);
    normal = normalize(vec3(-slope.x, 1.0, -slope.y));
    v_crest = clamp(0.5 + 0.5 * (sin(p1) + 0.5 * sin(p2)) / 1.5, 0.0, 1.0);
#endif
#ifdef WATER
    v_normal = normal;
#endif
    v_color = a_color * mix(vec4(1.0), i_color, a_tint);
#ifdef LIT
    // Lit once a vertex: the light is one direction, so a flat face (one normal at its three
    // vertices) gets at every pixel what lighting each pixel would give it, and software GL
    // sets up and interpolates one output less for every triangle. The texture's multiply
    // commutes with the light's.
    v_color.rgb *= u_ambient + u_lightColor * max(dot(normal, -u_lightDirection), 0.0);
#endif
#ifdef TEXTURED
    v_uv = a_uv;
#endif
    gl_Position = u_viewProjection * world;
}
)";

// Only WATER computes light here, because its normal bends across a triangle; LIT arrives with the
// light already in v_color. The crest colour starts to blend in at v_crest 0.8, and at 1.0 its
// share is u_crestColor's alpha.
const char* MESH_FRAGMENT = R"(
#ifdef WATER
in vec3 v_normal;
#endif
#ifdef FLAT
flat
#endif
in vec4 v_color;
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#ifdef WATER
in float v_crest;
uniform vec4 u_crestColor;
#endif
#ifdef WATER
uniform vec3 u_lightDirection; // the way the light travels
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
#endif
out vec4 o_color;
void main()
{
    vec4 base = v_color;
#ifdef TEXTURED
    base *= texture(u_texture, v_uv);
#endif
#ifdef WATER
    float diffuse = max(dot(normalize(v_normal), -u_lightDirection), 0.0);
    vec3 rgb = base.rgb * (u_ambient + u_lightColor * diffuse);
    rgb = mix(rgb, u_crestColor.rgb, smoothstep(0.8, 1.0, v_crest) * u_crestColor.a);
    o_color = vec4(rgb, base.a);
#else
    o_color = base;
#endif
}
)";

// Positions are already in world space, so there is no model matrix. Locations 0, 2 and 3 are
// those BindDynamicVertexLayout fills.
const char* DYNAMIC_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_viewProjection;
out vec4 v_color;
out vec2 v_uv;
void main()
{
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// In mode 1 the uv range 0..1 becomes -1..1, so length 1 is the circle inscribed in the quad:
// alpha is full up to 0.4 and gone at 1.0. A PushDot corner with uv (0.5, 1.5) has length 2 and is
// discarded. The discard also keeps nearly clear fragments from writing depth when depth writes
// are on, as they are for lines.
const char* DYNAMIC_FRAGMENT = R"(
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform int u_mode; // 0 solid, 1 soft round dot, 2 textured
out vec4 o_color;
void main()
{
    vec4 c = v_color;
    if (u_mode == 1)
        c.a *= 1.0 - smoothstep(0.4, 1.0, length(v_uv * 2.0 - 1.0));
    else if (u_mode == 2)
        c *= texture(u_texture, v_uv);
    if (c.a < 0.004)
        discard;
    o_color = c;
}
)";

// Soft round particles well inside the view are points: one vertex each, set up by software GL
// as one square instead of a triangle, with the same round falloff as the dots.
const char* POINT_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv; // x: the dot's diameter in world units
uniform mat4 u_viewProjection;
uniform float u_pixelsPerUnit; // on screen, where w = 1
flat out vec4 v_color; // one vertex: the same all over, and software GL sets it up as a constant
void main()
{
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
    gl_PointSize = a_uv.x * u_pixelsPerUnit / gl_Position.w;
}
)";

// The falloff and the discard limit must stay equal to mode 1 of DYNAMIC_FRAGMENT: the same
// particle is drawn by one or the other as it moves towards the edge of the view or grows past the
// largest point size, and a difference would show as a jump.
const char* POINT_FRAGMENT = R"(
flat in vec4 v_color;
out vec4 o_color;
void main()
{
    vec4 c = v_color;
    c.a *= 1.0 - smoothstep(0.4, 1.0, length(gl_PointCoord * 2.0 - 1.0));
    if (c.a < 0.004)
        discard;
    o_color = c;
}
)";

// The values are sent as u_mode and must match the numbers tested in DYNAMIC_FRAGMENT.
enum DynamicMode
{
    SolidMode = 0,
    SoftDotMode = 1,
    TexturedMode = 2,
};

// The mesh programs: one per shader kind (particles on meshes draw unlit), textured or not.
constexpr int MESH_KINDS = 3;
// Four neighbouring slots per kind, with flat as the lowest bit and textured as the next. Kind 1,
// textured and not flat, gives (1 * 2 + 1) * 2 + 0 = 6. Kinds 0 to 2 give 0 to 11, which fills
// meshPrograms exactly.
int MeshProgramIndex(int kind, bool textured, bool flat)
{
    return (kind * 2 + (textured ? 1 : 0)) * 2 + (flat ? 1 : 0);
}

// A shader variant with its uniform locations, looked up once after linking so that drawing does
// no lookups by name.
struct MeshProgram
{
    ShaderProgram program;
    bool tried = false; // built (or failed) on first use
    // OpenGL ignores a glUniform call at location -1, so DrawBatches can set the same uniforms for
    // every variant without asking which ones it has.
    int viewProjection = -1, time = -1, wave = -1, texture = -1, lightDirection = -1, lightColor = -1,
        ambient = -1, crestColor = -1;

    // Call after a successful build: uniform locations belong to one linked program and mean
    // nothing for another.
    void Find()
    {
        const ShaderProgram& p = program;
        viewProjection = p.Uniform("u_viewProjection");
        time = p.Uniform("u_time");
        wave = p.Uniform("u_wave");
        texture = p.Uniform("u_texture");
        lightDirection = p.Uniform("u_lightDirection");
        lightColor = p.Uniform("u_lightColor");
        ambient = p.Uniform("u_ambient");
        crestColor = p.Uniform("u_crestColor");
    }
};

} // namespace

// ---- GPU state

struct Renderer::GpuState
{
    // The device generation these objects were made in. EnsureGpu compares it to decide on a
    // rebuild, and the destructor to decide whether the names are still its own.
    uint64_t generation = 0;
    // Build's result, remembered so that a failure is not tried again each frame within the same
    // generation.
    bool ok = false;
    MeshProgram meshPrograms[MESH_KINDS * 4];
    ShaderProgram dynamic;
    int dynamicViewProjection = -1, dynamicMode = -1, dynamicTexture = -1;
    ShaderProgram points;
    int pointViewProjection = -1, pointPixelsPerUnit = -1;
    // The largest point the GL draws, as FitFor hands it to PointFit; larger dots are drawn as
    // triangles.
    float maxPointSize = 1.0f; // pixels
    unsigned instanceBuffer = 0;
    unsigned clusterIndexBuffer = 0; // this frame's clusters in view of a mesh drawn in part
    unsigned dynamicVao = 0, dynamicVertexBuffer = 0;

    ~GpuState()
    {
        // Object names from another generation may by now stand for something else, so they are
        // left alone. If Build stopped early the names are still 0, which the glDelete calls
        // ignore.
        if (generation != GraphicsDevice::Generation())
            return;
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteBuffers(1, &clusterIndexBuffer);
        glDeleteBuffers(1, &dynamicVertexBuffer);
        glDeleteVertexArrays(1, &dynamicVao);
    }

    bool Build()
    {
        generation = GraphicsDevice::Generation();
        // Lines and particles both need this program, so without it the whole state counts as
        // failed and Render draws nothing.
        if (!dynamic.Build(DYNAMIC_VERTEX, DYNAMIC_FRAGMENT))
            return false;
        dynamicViewProjection = dynamic.Uniform("u_viewProjection");
        dynamicMode = dynamic.Uniform("u_mode");
        dynamicTexture = dynamic.Uniform("u_texture");
        // Unlike the program above, this one is optional: when it does not build, FitFor finds it
        // invalid and the soft dots are all drawn as triangles.
        if (points.Build(POINT_VERTEX, POINT_FRAGMENT))
        {
            pointViewProjection = points.Uniform("u_viewProjection");
            pointPixelsPerUnit = points.Uniform("u_pixelsPerUnit");
            const bool es = SdlBackend::CurrentFlavour() == GLFlavour::ES30;
            // Stays at one pixel if the query leaves the array untouched, which sends dots larger
            // than that to the triangle path.
            GLfloat range[2] = {1.0f, 1.0f};
            glGetFloatv(es ? GL_ALIASED_POINT_SIZE_RANGE : GL_POINT_SIZE_RANGE, range);
            maxPointSize = range[1];
            if (!es)
                glEnable(GL_PROGRAM_POINT_SIZE); // always on in GL ES
        }
        glGenBuffers(1, &instanceBuffer);
        glGenBuffers(1, &clusterIndexBuffer);
        glGenVertexArrays(1, &dynamicVao);
        glGenBuffers(1, &dynamicVertexBuffer);
        // The vertex array remembers the buffer bound while its attributes are set. UploadDynamic
        // can therefore refill that buffer later without describing the layout again.
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVertexBuffer);
        BindDynamicVertexLayout();
        glBindVertexArray(0);
        return true;
    }

    // The program of a kind, texturing and shading, compiled the first time it is asked for (a
    // scene pays only for the variants it draws); null when it does not compile.
    MeshProgram* Mesh(int kind, bool textured, bool flat)
    {
        // Water has no flat variant. Dropping the flag before the index is computed makes both
        // requests share one slot instead of compiling the same program twice.
        flat = flat && kind != static_cast<int>(ShaderKind::Water);
        MeshProgram& m = meshPrograms[MeshProgramIndex(kind, textured, flat)];
        if (!m.tried)
        {
            // Set before building, so that a variant that fails to compile is not compiled again
            // at each draw.
            m.tried = true;
            // Indexed by `kind`, so the order has to follow ShaderKind's numbers.
            static const char* const KINDS[MESH_KINDS] = {"#define LIT\n", "#define UNLIT\n",
                                                          "#define WATER\n"};
            const std::string defines = std::string(KINDS[kind]) + (textured ? "#define TEXTURED\n" : "") +
                                        (flat ? "#define FLAT\n" : "");
            if (m.program.Build(MESH_VERTEX, MESH_FRAGMENT, defines))
                m.Find();
        }
        return m.program.IsValid() ? &m : nullptr;
    }
};

Renderer::Renderer(World& world) : m_world(world)
{
    // Room for a crowded match: registering what a spawn brings never grows these lists.
    m_meshRenderers.reserve(4096);
    m_particleSystems.reserve(256);
    m_particleOrder.reserve(256);
    m_lines.reserve(64);
    // And for a crowded frame's draw lists, which otherwise grow at its first crowded frame.
    m_items.reserve(4096);
    m_itemInstances.reserve(4096);
    m_instanceData.reserve(4096);
    m_dynamicVertices.reserve(8192);
    m_dynamicRuns.reserve(256);
    m_pointVertices.reserve(4096);
    m_visibleIndices.reserve(32768); // the match's sea: 18,000
    // A null key marks an empty slot of the table ParentWorldMatrix probes. Keys and matrices are
    // parallel arrays with the same slot numbers.
    m_parentKeys.assign(PARENT_SLOTS, nullptr);
    m_parentMatrices.resize(PARENT_SLOTS);
    m_linePoints.reserve(256);
}

Renderer::~Renderer() = default;

bool Renderer::EnsureGpu()
{
    // Within one generation the first answer stands, good or bad. After a change a fresh state is
    // built, and the old one's destructor sees the other generation and deletes none of its
    // buffers.
    if (m_gpu && m_gpu->generation == GraphicsDevice::Generation())
        return m_gpu->ok;
    m_gpu = std::make_unique<GpuState>();
    m_gpu->ok = m_gpu->Build();
    return m_gpu->ok;
}

// DrawCamera reads the setting after its onPreRender hooks, so a hook can still change it for the
// camera about to be drawn. It stays as set until the next call.
void Renderer::SetInvertCulling(bool invert) noexcept
{
    g_invertCulling = invert;
}

bool Renderer::InvertCulling() noexcept
{
    return g_invertCulling;
}

// ---- Registration

namespace
{
// Registering twice leaves a single entry, at its first position. The list holds plain pointers
// and owns nothing, so an object has to be unregistered before it is destroyed.
template <class T> void AddOnce(std::vector<T*>& list, T& item)
{
    if (std::find(list.begin(), list.end(), &item) == list.end())
        list.push_back(&item);
}
} // namespace

void Renderer::Register(Camera& camera)
{
    AddOnce(m_cameras, camera);
}
void Renderer::Unregister(Camera& camera)
{
    // Removing something that was not registered does nothing, and the remaining entries keep
    // their order.
    std::erase(m_cameras, &camera);
}
void Renderer::Register(MeshRenderer& renderer)
{
    AddOnce(m_meshRenderers, renderer);
}
void Renderer::Unregister(MeshRenderer& renderer)
{
    std::erase(m_meshRenderers, &renderer);
}
void Renderer::Register(Light& light)
{
    // The order of this list matters: MainLight takes the first active entry.
    AddOnce(m_lights, light);
}
void Renderer::Unregister(Light& light)
{
    std::erase(m_lights, &light);
}
void Renderer::Register(LineRenderer& line)
{
    AddOnce(m_lines, line);
}
void Renderer::Unregister(LineRenderer& line)
{
    std::erase(m_lines, &line);
}
void Renderer::Register(ParticleSystem& particles)
{
    AddOnce(m_particleSystems, particles);
}
void Renderer::Unregister(ParticleSystem& particles)
{
    std::erase(m_particleSystems, &particles);
}

// One light serves the whole scene: the earliest registered that is active and enabled. With null,
// DrawBatches uses its built-in direction and colours.
Light* Renderer::MainLight() const noexcept
{
    for (Light* light : m_lights)
        if (light->IsActiveAndEnabled())
            return light;
    return nullptr;
}

// ---- Frame

void Renderer::Render()
{
    // Cleared before the early return, so a frame that cannot be drawn reports zeros and not the
    // last frame's numbers.
    m_stats = {};
    if (!GraphicsDevice::IsAvailable() || !EnsureGpu())
        return;
    // Hooks may destroy or disable cameras: hold handles, not the registration list.
    m_cameraOrder.clear();
    for (Camera* camera : m_cameras)
        if (camera->IsActiveAndEnabled())
            m_cameraOrder.emplace_back(camera);
    // Lower depths are drawn first and higher ones over them; cameras of equal depth keep their
    // registration order.
    InsertionSort(m_cameraOrder,
                  [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->Depth() < b->Depth(); });
    // Tested again here because an earlier camera's hook may have destroyed or disabled this one
    // since the list was made.
    for (const Ref<Camera>& camera : m_cameraOrder)
        if (camera && camera->IsActiveAndEnabled())
            DrawCamera(*camera);
    // Overlays come once a frame after all the cameras, so they lie on top of each view.
    DrawOverlays();
    glBindVertexArray(0);
}

void Renderer::DrawCamera(Camera& camera)
{
    // Runs before the rectangle, clear mode and matrices are read, so what a hook changes on the
    // camera already counts for this frame.
    Camera::onPreRender.Invoke(camera);
    const Rect r = camera.PixelRect();
    const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    const GLsizei w = static_cast<GLsizei>(r.width), h = static_cast<GLsizei>(r.height);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor: without it, a camera covering part of
    // the screen would clear the other cameras' pictures too.
    glEnable(GL_SCISSOR_TEST);
    // Clearing depth obeys the depth mask. If writes had been left off, the clears below would
    // leave the old depth in place.
    glDepthMask(GL_TRUE);
    if (camera.ClearMode() == CameraClear::SolidColor)
    {
        const Color c = camera.BackgroundColor();
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    else if (camera.ClearMode() == CameraClear::DepthOnly)
        glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a surface drawn later at exactly the same depth replace the earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix negates z, which turns the meshes' counter-clockwise fronts clockwise on
    // screen; a mirrored projection turns them back.
    glFrontFace(g_invertCulling ? GL_CCW : GL_CW);
    glDisable(GL_BLEND);

    // Applied to a world position from the right: the view matrix first, then the projection.
    const Matrix4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    // Collects opaque and transparent items together; the two DrawBatches calls each draw their
    // half of the same list. It must run before both, since it also fills the instance buffer they
    // read.
    CollectBatches(camera);
    DrawBatches(viewProjection, false);
    // Software GL rasterizes a frame's triangles only once they are flushed: handing the
    // opaque meshes (most of the pixels: the sea, the ships) over now lets its threads fill
    // them while this thread still sets up the particles and the interface.
    if (GraphicsDevice::IsSoftware())
        glFlush();
    // Lines and see-through things follow the opaque meshes, whose depth hides what lies behind
    // them.
    DrawLines(camera, viewProjection);
    DrawBatches(viewProjection, true);
    DrawParticles(camera, viewProjection);

    // The transparent passes leave depth writes off and blending on; both are put back for the
    // next camera, the overlays and the hook below.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    ++m_stats.cameras;
    Camera::onPostRender.Invoke(camera);
}

// ---- Mesh batches

// Transform::LocalToWorldMatrix's products, in its order (the same bits), with the parents'
// matrices kept for the camera: each ship's parts walked up through its hull again and again.
Matrix4 Renderer::ModelMatrix(const Transform& transform)
{
    // Read from the right: a point is scaled, then rotated, then moved.
    const Matrix4 local = glm::translate(Matrix4(1.0f), transform.LocalPosition()) *
                          glm::mat4_cast(transform.LocalRotation()) *
                          glm::scale(Matrix4(1.0f), transform.LocalScale());
    return transform.Parent() ? ParentWorldMatrix(*transform.Parent()) * local : local;
}

// Finds the matrix in an open-addressed hash table keyed by the transform's address, or computes
// it by going up through ModelMatrix. Use the returned reference at once: it may point at
// m_unkeptParent, which the next parent without a slot overwrites.
const Matrix4& Renderer::ParentWorldMatrix(const Transform& parent)
{
    // The multiplication spreads the address over the high bits, and the shift keeps the top 12, a
    // slot from 0 to 4095. PARENT_SLOTS must therefore be at least 4096, and a power of two for
    // the mask below to wrap. The first shift drops low bits that alignment tends to make equal.
    size_t slot = (reinterpret_cast<uintptr_t>(&parent) >> 4) * 0x9E3779B97F4A7C15ull >> 52; // 12 bits
    // The search ends because at most half of the slots are ever filled, so there is always an
    // empty one to stop at.
    while (m_parentKeys[slot] && m_parentKeys[slot] != &parent)
        slot = (slot + 1) & (PARENT_SLOTS - 1);
    if (m_parentKeys[slot])
        return m_parentMatrices[slot];
    // Kept by value, because the recursion may write to the table and to m_unkeptParent.
    const Matrix4 world = ModelMatrix(parent); // its own parents kept on the way
    if (m_parentsKept * 2 >= PARENT_SLOTS)     // half full: keep probes short, compute the rest
    {
        m_unkeptParent = world;
        return m_unkeptParent;
    }
    // The recursion may have filled this slot meanwhile: probe again.
    while (m_parentKeys[slot] && m_parentKeys[slot] != &parent)
        slot = (slot + 1) & (PARENT_SLOTS - 1);
    // Key and matrix are stored together only now that the matrix is complete, so a filled key
    // means a finished matrix.
    m_parentKeys[slot] = &parent;
    m_parentMatrices[slot] = world;
    ++m_parentsKept;
    return m_parentMatrices[slot];
}

// Builds the camera's draw list: one item per drawable sub-mesh, sorted so that items which can
// share a draw call are neighbours, with the instance data uploaded in the same order.
void Renderer::CollectBatches(const Camera& camera)
{
    m_items.clear();
    m_itemInstances.clear();
    // The kept matrices hold for one collection only. Transforms may move before the next camera,
    // and a stale entry would draw children at their parent's old place.
    std::fill(m_parentKeys.begin(), m_parentKeys.end(), nullptr);
    m_parentsKept = 0;
    const LayerMask mask = camera.CullingMask();
    const Matrix4 projection = camera.ProjectionMatrix();
    const Matrix4 viewProjection = projection * camera.WorldToCameraMatrix();
    // The pixels one world unit covers where clip w is 1: with a height of 1000 and a vertical
    // projection scale of 2, 1000 * 2 * 0.5 = 1000. The abs keeps it positive under a mirrored
    // projection.
    const float halfHeightScale = camera.PixelRect().height * std::abs(projection[1][1]) * 0.5f;
    for (MeshRenderer* renderer : m_meshRenderers)
    {
        if (!renderer->GetMesh() || !renderer->IsVisible() || !renderer->IsActiveAndEnabled() ||
            !mask.Contains(renderer->GetGameObject().Layer()))
            continue;
        const Matrix4 model = ModelMatrix(renderer->GetTransform());
        // The size on screen is measured at the model's origin (the matrix's last column), and
        // only for renderers that have a low-detail mesh to switch to.
        Mesh* mesh = renderer->LowDetailMesh()
                         ? renderer->MeshToDraw(
                               model, PixelsPerUnit(viewProjection, halfHeightScale, Vector3(model[3])))
                         : renderer->GetMesh().get();
        // Done after the detail choice, as the faces belong to the mesh really drawn. The full
        // model-view-projection is passed because the winding is judged on screen.
        if (const MeshFaces* faces = mesh->Faces())
            mesh = WithoutCulledFace(*mesh, *faces, viewProjection * model);
        const auto& subMeshes = mesh->SubMeshes();
        for (size_t s = 0; s < subMeshes.size(); ++s)
        {
            const Material* material = renderer->SharedMaterial(static_cast<int>(s)).get();
            // A sub-mesh with no material or no indices draws nothing, so it takes no place in the
            // list or in the instance buffer.
            if (!material || subMeshes[s].indexCount == 0)
                continue;
            // Particle materials become Unlit here, which keeps the kind within the three programs
            // that MeshProgramIndex can number.
            const ShaderKind kind =
                material->Kind() == ShaderKind::Particle ? ShaderKind::Unlit : material->Kind();
            // The water material is part of the item because its waves are uniforms, so two water
            // materials cannot share a draw. Other materials with the same texture can, as their
            // colour travels with the instance. The last field is the item's position in
            // m_itemInstances, so the item must be pushed before its instance.
            m_items.push_back({material->IsTransparent(), static_cast<int>(kind),
                               material->GetTexture().get(), kind == ShaderKind::Water ? material : nullptr,
                               mesh, static_cast<uint32_t>(s), material,
                               static_cast<uint32_t>(m_itemInstances.size())});
            m_itemInstances.push_back(InstanceData::From(model, material->GetColor()));
        }
    }
    // Stable by the items' order, without stable_sort's scratch buffer.
    auto key = [](const BatchItem& i)
    { return std::tie(i.transparent, i.kind, i.texture, i.water, i.mesh, i.subMesh, i.order); };
    // `order` differs for each item, so no two keys are equal and the result is fully determined.
    // As false sorts before true, opaque items come first. Transparent ones are ordered by state,
    // not by distance.
    std::sort(m_items.begin(), m_items.end(),
              [&](const BatchItem& a, const BatchItem& b) { return key(a) < key(b); });
    // Rearranged to match the sorted items, so a batch is one unbroken range: a batch starting at
    // item 3 reads from byte 3 * 64 = 192.
    m_instanceData.resize(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        m_instanceData[i] = m_itemInstances[m_items[i].order];
    if (m_instanceData.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, m_gpu->instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(m_instanceData.size() * sizeof(InstanceData));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW); // orphan last camera's data
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_instanceData.data());
}

// The variant of a two-faced mesh without the face the GL would cull, found as the GL finds it:
// by the winding on screen of a triangle of the first face (fronts wind clockwise, see
// DrawCamera; the second face, behind the first and turned the other way, is culled whenever
// the first is not). A face seen within a few degrees of edge on, where the GL's rounding
// could judge its slivers either way, or one reaching behind the eye keeps the whole mesh.
Mesh* Renderer::WithoutCulledFace(Mesh& mesh, const MeshFaces& faces, const Matrix4& modelViewProjection)
{
    Vector2 corner[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector4 clip = modelViewProjection * Vector4(faces.firstFace[k], 1.0f);
        // Written as a negation so that a NaN also keeps the whole mesh. At or behind the eye the
        // division by w would not give a usable winding.
        if (!(clip.w > 1e-5f))
            return &mesh;
        corner[k] = Vector2(clip) / clip.w;
    }
    const Vector2 a = corner[1] - corner[0], b = corner[2] - corner[0];
    // The cross product of two edges: corners (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1, which is
    // counter-clockwise.
    const float area = a.x * b.y - a.y * b.x; // > 0: counter-clockwise
    // The area is the product of the edge lengths and the sine of the angle between them, so this
    // compares that sine with EDGE_ON whatever the triangle's size. A triangle shrunk to a point
    // gives 0 > 0, which is false, and keeps the whole mesh.
    if (!(std::abs(area) > EDGE_ON * glm::length(a) * glm::length(b)))
        return &mesh;
    // Must mirror DrawCamera's glFrontFace choice: clockwise is the front unless culling is
    // inverted.
    const bool firstInFront = g_invertCulling ? area > 0.0f : area < 0.0f;
    // The mesh's MeshFaces owns the variant. Only a plain pointer goes into the draw list, so the
    // mesh must outlive this camera's drawing.
    return firstInFront ? faces.withoutSecond.get() : faces.withoutFirst.get();
}

// Draws either the opaque or the transparent part of the list CollectBatches made, one instanced
// call for each run of items that agree in everything but `order`.
void Renderer::DrawBatches(const Matrix4& viewProjection, bool transparent)
{
    if (transparent)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are still tested against the opaque depth but write none, so they
        // do not cut holes in what is blended after them.
        glDepthMask(GL_FALSE);
    }
    const Light* light = MainLight();
    // Stands in when no light is active, so that a scene without one is still lit.
    const Vector3 lightDirection = light ? light->Direction() : glm::normalize(Vector3(0.3f, -1.0f, 0.5f));
    const Color lightColor = light ? light->GetColor() : Color::White();
    const float intensity = light ? light->Intensity() : 1.0f;
    const Color ambient = light ? light->Ambient() : Color{0.35f, 0.38f, 0.45f, 1.0f};
    const auto time = static_cast<float>(m_world.GetTime().time);

    const MeshProgram* bound = nullptr;
    size_t i = 0;
    while (i < m_items.size())
    {
        const BatchItem& first = m_items[i];
        size_t end = i + 1;
        // These are the sort key's fields without `order`. A field added to the key because it
        // needs its own state must be added here too, or the whole run would be drawn with the
        // first item's.
        while (end < m_items.size() && m_items[end].transparent == first.transparent &&
               m_items[end].kind == first.kind && m_items[end].texture == first.texture &&
               m_items[end].water == first.water && m_items[end].mesh == first.mesh &&
               m_items[end].subMesh == first.subMesh)
            ++end;
        const size_t start = i;
        // Advanced before the skips below, so that each `continue` moves on to the next run.
        i = end;
        if (first.transparent != transparent)
            continue;
        // A variant that does not compile leaves out its batches, and the rest of the scene is
        // still drawn.
        MeshProgram* program = m_gpu->Mesh(first.kind, first.texture != nullptr, first.mesh->FlatShaded());
        const unsigned vao = program ? first.mesh->Upload() : 0;
        if (!vao)
            continue;
        // Camera and light are the same throughout this call, so they are sent only when the
        // program changes. glUniform writes to the program in use, so Use has to come first.
        if (bound != program)
        {
            program->program.Use();
            glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
            glUniform3f(program->lightDirection, lightDirection.x, lightDirection.y, lightDirection.z);
            glUniform3f(program->lightColor, lightColor.r * intensity, lightColor.g * intensity,
                        lightColor.b * intensity);
            glUniform3f(program->ambient, ambient.r, ambient.g, ambient.b);
            glUniform1f(program->time, time);
            glUniform1i(program->texture, 0);
            bound = program;
        }
        // Set for each water batch, outside the block above: two water materials can use the same
        // program with different waves.
        if (first.water)
        {
            const Color crest = first.water->GetColor(Material::CrestColor);
            glUniform3f(program->wave, first.water->GetFloat(Material::WaveHeight, 0.15f),
                        first.water->GetFloat(Material::WaveLength, 6.0f),
                        first.water->GetFloat(Material::WaveSpeed, 1.5f));
            glUniform4f(program->crestColor, crest.r, crest.g, crest.b, crest.a);
        }
        if (first.texture)
        {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, first.texture->Upload());
        }
        glBindVertexArray(vao);
        // An attribute pointer records the buffer bound at that moment, so the bind must come
        // first. Pointing the attributes at this run's first instance lets the draw count its
        // instances from 0.
        glBindBuffer(GL_ARRAY_BUFFER, m_gpu->instanceBuffer);
        BindInstanceLayout(start * sizeof(InstanceData));
        const SubMesh& sub = first.mesh->SubMeshes()[first.subMesh];
        const auto instances = static_cast<GLsizei>(end - start);
        m_stats.instances += instances;
        // A cluster list is worked out for a single placement, so it cannot serve several
        // instances. Water passes its wave height, because the shader lifts vertices beyond the
        // bounds stored with the clusters.
        if (instances == 1 && first.subMesh == 0 && !first.mesh->Clusters().empty() &&
            LeaveOutHiddenClusters(*first.mesh, viewProjection, m_instanceData[start],
                                   first.water ? first.water->GetFloat(Material::WaveHeight, 0.15f) : 0.0f))
        {
            // An empty list after a true answer means that every cluster is out of view.
            if (m_visibleIndices.empty())
                continue;
            // The element buffer binding is part of the vertex array's state. The mesh's own
            // buffer is put back after the draw, or the next whole draw of this mesh would read
            // this list.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_gpu->clusterIndexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(m_visibleIndices.size() * sizeof(uint32_t)),
                         m_visibleIndices.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(m_visibleIndices.size()),
                                    GL_UNSIGNED_INT, nullptr, 1);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, first.mesh->IndexBuffer()); // the vertex array keeps it
            ++m_stats.drawCalls;
            m_stats.triangles += static_cast<int>(m_visibleIndices.size() / 3);
            continue;
        }
        // The index offset is in bytes: an indexStart of 300 becomes 1200.
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<size_t>(sub.indexStart) * sizeof(uint32_t)), instances);
        ++m_stats.drawCalls;
        m_stats.triangles += static_cast<int>(sub.indexCount / 3) * instances;
    }
    glBindVertexArray(0);
}

namespace
{

// Whether a world-space box lies wholly outside one side of the view.
bool OutsideView(const Matrix4& viewProjection, const Vector3& low, const Vector3& high) noexcept
{
    // Counts, for each of the six sides, the corners beyond it. All eight must be beyond the same
    // side. A box whose corners lie outside different sides is kept, as it may still cross the
    // view. Comparing with w before dividing also works for corners behind the eye.
    int outside[6] = {};
    for (int corner = 0; corner < 8; ++corner)
    {
        // The bits of `corner` choose the ends: 5 is binary 101, so high x, low y and high z.
        const Vector3 p(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                        corner & 4 ? high.z : low.z);
        const Vector4 c = viewProjection * Vector4(p, 1.0f);
        outside[0] += c.x < -c.w;
        outside[1] += c.x > c.w;
        outside[2] += c.y < -c.w;
        outside[3] += c.y > c.w;
        outside[4] += c.z < -c.w;
        outside[5] += c.z > c.w;
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

} // namespace

// Lists in m_visibleIndices the clusters of `mesh` that may show, each cluster's box placed by
// the instance and grown by `rise` up and down (the waves move the vertices in the shader).
// Answers false, listing nothing, when every cluster may show: the mesh is then drawn whole.
bool Renderer::LeaveOutHiddenClusters(const Mesh& mesh, const Matrix4& viewProjection,
                                      const InstanceData& instance, float rise)
{
    // The instance holds only the top three rows; the identity supplies the last one, 0 0 0 1.
    Matrix4 model(1.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            model[column][row] = instance.modelRows[row][column];
    m_visibleIndices.clear();
    bool leftOut = false;
    const std::vector<uint32_t>& indices = mesh.Indices();
    for (const MeshCluster& cluster : mesh.Clusters())
    {
        // Starting from the inverted extremes, the first corner sets both ends. The box around the
        // eight placed corners can be larger than a rotated cluster but not smaller, so a cluster
        // in view is not lost.
        Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
        for (int corner = 0; corner < 8; ++corner)
        {
            const Bounds& b = cluster.bounds;
            const Vector3 p(corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                            corner & 4 ? b.max.z : b.min.z);
            const Vector3 world(model * Vector4(p, 1.0f));
            low = glm::min(low, world);
            high = glm::max(high, world);
        }
        // The shader's waves add up to at most height / 1.5 * (1 + 0.5), which is the height
        // itself, so growing the box by `rise` covers them.
        low.y -= rise;
        high.y += rise;
        if (OutsideView(viewProjection, low, high))
            leftOut = true;
        else
            m_visibleIndices.insert(m_visibleIndices.end(), indices.begin() + cluster.indexStart,
                                    indices.begin() + cluster.indexStart + cluster.indexCount);
    }
    // With nothing hidden the copied list is of no use: the caller draws from the mesh's own index
    // buffer and saves the upload.
    if (!leftOut)
        m_visibleIndices.clear();
    return leftOut;
}

// ---- Particles and lines

// Room for `count` more vertices; the buffer only grows, so a steady frame allocates nothing.
DynamicVertex* Renderer::AddVertices(size_t count)
{
    // At least doubles when it grows, so repeated small requests seldom reallocate. Growing may
    // move the array, so a returned pointer holds only until the next call.
    if (m_dynamicCount + count > m_dynamicVertices.size())
        m_dynamicVertices.resize(std::max(m_dynamicVertices.size() * 2, m_dynamicCount + count));
    DynamicVertex* added = m_dynamicVertices.data() + m_dynamicCount;
    m_dynamicCount += count;
    return added;
}

// The half vectors reach from the centre to the edges, so the quad is twice as long as each.
// DrawLines uses the first as half a segment's length and the second as half its width.
void Renderer::PushQuad(const Vector3& center, const Vector3& halfRight, const Vector3& halfUp,
                        const Color& color)
{
    const uint32_t c = DynamicVertex::Pack(color);
    const DynamicVertex corners[4] = {{center - halfRight - halfUp, {0.0f, 0.0f}, c},
                                      {center + halfRight - halfUp, {1.0f, 0.0f}, c},
                                      {center + halfRight + halfUp, {1.0f, 1.0f}, c},
                                      {center - halfRight + halfUp, {0.0f, 1.0f}, c}};
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal. Their winding does not matter, as
    // culling is off whenever they are drawn.
    DynamicVertex* v = AddVertices(6);
    v[0] = corners[0];
    v[1] = corners[1];
    v[2] = corners[2];
    v[3] = corners[0];
    v[4] = corners[2];
    v[5] = corners[3];
}

// A round soft dot needs no square: one triangle around the circle inscribed in the quad
// (its corners twice the radius away) draws the same pixels with half the triangles and
// three vertices instead of four; the fragments outside the circle are discarded as before.
void Renderer::PushDot(const Vector3& center, const Vector3& halfRight, const Vector3& halfUp, uint32_t color)
{
    // With radius 1 the triangle's corners are at (0, 2) and (±1.732, -1), where 1.732 is 2 *
    // COS30. The uv is 0.5 plus half of that: the top gets 0.5 + 1 = 1.5 and the lower right
    // corner (1.366, 0). The shader then finds the same circle as in a quad.
    constexpr float COS30 = 0.866025404f;
    DynamicVertex* v = AddVertices(3);
    v[0] = {center + 2.0f * halfUp, {0.5f, 1.5f}, color};
    v[1] = {center - 2.0f * COS30 * halfRight - halfUp, {0.5f - COS30, 0.0f}, color};
    v[2] = {center + 2.0f * COS30 * halfRight - halfUp, {0.5f + COS30, 0.0f}, color};
}

// Sends the first m_dynamicCount vertices, not the whole array, whose tail may hold older data. It
// leaves the dynamic vertex array bound, which the draws that follow rely on.
void Renderer::UploadDynamic()
{
    glBindVertexArray(m_gpu->dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_gpu->dynamicVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_dynamicCount * sizeof(DynamicVertex)),
                 m_dynamicVertices.data(), GL_STREAM_DRAW);
}

// Expects UploadDynamic to have run and the caller to have set blending, culling and depth writes.
void Renderer::DrawDynamicRun(const Matrix4& viewProjection, const DynamicRun& run, int mode)
{
    m_gpu->dynamic.Use();
    glUniformMatrix4fv(m_gpu->dynamicViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform1i(m_gpu->dynamicMode, mode);
    glUniform1i(m_gpu->dynamicTexture, 0);
    // Only the textured mode samples u_texture, so a run without a texture can leave unit 0 as it
    // is.
    if (run.texture)
    {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, run.texture->Upload());
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
    ++m_stats.drawCalls;
    m_stats.triangles += static_cast<int>(run.vertexCount / 3);
}

// Gathers the visible systems into one vertex array, triangles first and points at the end,
// uploads it once and then draws each run from its own range.
void Renderer::DrawParticles(const Camera& camera, const Matrix4& viewProjection)
{
    m_particleOrder.clear();
    for (ParticleSystem* system : m_particleSystems)
        if (system->IsActiveAndEnabled() && system->ParticleCount() > 0 &&
            camera.CullingMask().Contains(system->GetGameObject().Layer()))
            m_particleOrder.push_back(system);
    if (m_particleOrder.empty())
        return;
    // Brings systems with the same texture together so that they can share a run. Those without
    // one compare as equal and form a single run.
    InsertionSort(m_particleOrder, [](const ParticleSystem* a, const ParticleSystem* b)
                  { return a->Settings().texture.get() < b->Settings().texture.get(); });
    // The camera's own axes span each quad and dot, so they face the viewer.
    const Vector3 right = camera.GetTransform().Right(), up = camera.GetTransform().Up();
    const PointFit fit = FitFor(camera);
    // Starts the shared vertex array afresh, dropping what DrawLines left in it; its vertices have
    // already been drawn.
    m_dynamicCount = 0;
    m_dynamicRuns.clear();
    m_pointVertices.clear();
    size_t dotRun = 0; // the run of the untextured systems, which the points follow
    for (const ParticleSystem* system : m_particleOrder)
    {
        Texture* texture = system->Settings().texture.get();
        if (m_dynamicRuns.empty() || m_dynamicRuns.back().texture != texture)
            m_dynamicRuns.push_back({texture, m_dynamicCount, 0});
        // Holds the run's index plus one, so that 0 can mean there is none.
        if (!texture)
            dotRun = m_dynamicRuns.size();
        for (const Particle& p : system->Particles())
        {
            const float size = system->SizeOf(p);
            const float half = size * 0.5f;
            // Textured particles are always quads. Untextured ones become points when they fit and
            // triangles otherwise, so one system may use both.
            if (texture)
                PushQuad(p.position, right * half, up * half, system->ColorOf(p));
            else if (fit.Fits(viewProjection, p.position, size))
                m_pointVertices.push_back(
                    {p.position, {size, 0.0f}, DynamicVertex::Pack(system->ColorOf(p))});
            else
                PushDot(p.position, right * half, up * half, DynamicVertex::Pack(system->ColorOf(p)));
            ++m_stats.particles;
        }
        // Measured from the run's start, so it grows with each system that joins the run. It stays
        // 0 when all the dots became points, and the loop below then skips the run.
        m_dynamicRuns.back().vertexCount = m_dynamicCount - m_dynamicRuns.back().firstVertex;
    }
    // Made before AddVertices moves m_dynamicCount on, so its first vertex is where the points
    // will be copied. They wait in their own list until now because mixing them in would break up
    // the triangle runs.
    const DynamicRun points{nullptr, m_dynamicCount, m_pointVertices.size()};
    if (!m_pointVertices.empty())
        std::copy(m_pointVertices.begin(), m_pointVertices.end(), AddVertices(m_pointVertices.size()));
    UploadDynamic();
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are hidden by what stands in front of them but do not hide one another, whatever
    // order they are drawn in.
    glDepthMask(GL_FALSE);
    for (size_t r = 0; r < m_dynamicRuns.size(); ++r)
    {
        if (m_dynamicRuns[r].vertexCount > 0)
            DrawDynamicRun(viewProjection, m_dynamicRuns[r],
                           m_dynamicRuns[r].texture ? TexturedMode : SoftDotMode);
        // The points follow directly after the untextured triangles, before any textured run. This
        // still happens when that run has no triangles of its own.
        if (r + 1 == dotRun && points.vertexCount > 0)
            DrawPoints(viewProjection, points, fit.pixelsPerUnit);
    }
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// A point is clipped as a whole once its centre leaves the view, where the dot it stands for
// would still show in part: only dots whose whole disc is inside the view, in front of the
// camera and under the largest point size are drawn as points.
Renderer::PointFit Renderer::FitFor(const Camera& camera) const
{
    PointFit fit;
    const Rect viewport = camera.PixelRect();
    if (!m_gpu->points.IsValid() || viewport.width <= 0.0f || viewport.height <= 0.0f)
        return fit;
    // The same measure as CollectBatches's halfHeightScale. The point shader divides it by w for
    // the size on screen.
    fit.pixelsPerUnit = viewport.height * std::abs(camera.ProjectionMatrix()[1][1]) * 0.5f;
    fit.inverseWidth = 1.0f / viewport.width;
    fit.inverseHeight = 1.0f / viewport.height;
    fit.maxSize = m_gpu->maxPointSize;
    return fit;
}

bool Renderer::PointFit::Fits(const Matrix4& viewProjection, const Vector3& position,
                              float size) const noexcept
{
    // Not positive means points cannot be used for this camera.
    if (pixelsPerUnit <= 0.0f)
        return false;
    const Vector4 clip = viewProjection * Vector4(position, 1.0f);
    // Also keeps the divisions below away from zero.
    if (clip.w <= 1e-6f)
        return false;
    const float pixels = size * pixelsPerUnit / clip.w;
    if (pixels > maxSize)
        return false;
    // The view is 2 units wide, so a dot's radius there is pixels / 2 * 2 / width = pixels /
    // width. A dot of 20 pixels in a view 800 wide reaches 0.025 past its centre: at 0.98 it ends
    // at 1.005 and is drawn as a triangle.
    const float x = std::abs(clip.x / clip.w) + pixels * inverseWidth;
    const float y = std::abs(clip.y / clip.w) + pixels * inverseHeight;
    return x <= 1.0f && y <= 1.0f && std::abs(clip.z) <= clip.w;
}

// Draws from the vertex array that UploadDynamic left bound. Points share the DynamicVertex
// layout, with the diameter in uv.x, and add nothing to the triangle count.
void Renderer::DrawPoints(const Matrix4& viewProjection, const DynamicRun& run, float pixelsPerUnit)
{
    m_gpu->points.Use();
    glUniformMatrix4fv(m_gpu->pointViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform1f(m_gpu->pointPixelsPerUnit, pixelsPerUnit);
    glDrawArrays(GL_POINTS, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
    ++m_stats.drawCalls;
}

// Turns each segment into a flat quad turned towards the camera. It uses the same vertex array and
// buffer as the particles, so it has to upload and draw before DrawParticles starts.
void Renderer::DrawLines(const Camera& camera, const Matrix4& viewProjection)
{
    m_dynamicCount = 0;
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 forward = camera.GetTransform().Forward();
    const bool orthographic = camera.Projection() == CameraProjection::Orthographic;
    for (const LineRenderer* line : m_lines)
    {
        if (!line->IsActiveAndEnabled() || line->PositionCount() < 2 ||
            !camera.CullingMask().Contains(line->GetGameObject().Layer()))
            continue;
        line->GetWorldPositions(m_linePoints);
        const float half = line->Width() * 0.5f;
        // A line of n points gives n - 1 separate quads, with nothing added at the bends.
        for (size_t i = 0; i + 1 < m_linePoints.size(); ++i)
        {
            const Vector3 a = m_linePoints[i], b = m_linePoints[i + 1];
            const Vector3 along = b - a;
            // In perspective the direction is taken from the segment's middle to the eye. An
            // orthographic camera looks along one direction everywhere, so its position does not
            // matter.
            const Vector3 toEye = orthographic ? -forward : eye - (a + b) * 0.5f;
            // Square to both the segment and the view, so the line shows its full width.
            Vector3 side = glm::cross(along, toEye);
            // Also catches a segment whose two ends coincide, where normalizing would divide by
            // zero.
            if (glm::length(side) < 1e-9f)
                continue; // seen end on: nothing to draw
            side = glm::normalize(side) * half;
            // Half the segment to either side of its middle spans exactly from a to b.
            PushQuad((a + b) * 0.5f, along * 0.5f, side, line->GetColor());
        }
    }
    if (m_dynamicCount == 0)
        return;
    UploadDynamic();
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND); // a line's colour may be see-through
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // One run for all the lines, since they need no texture and carry their colour in their
    // vertices.
    DrawDynamicRun(viewProjection, {nullptr, 0, m_dynamicCount}, SolidMode);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// ---- Overlays

int Renderer::AddOverlayPass(std::function<void()> draw, int order)
{
    // Ids count upwards and are not reused, so an old id cannot remove a newer pass.
    const int id = m_nextOverlayId++;
    OverlayPass pass{id, order, std::move(draw), false};
    // DrawOverlays is walking m_overlays at this moment; an insertion could move its elements and
    // invalidate the loop.
    if (m_drawingOverlays)
        m_addedOverlays.push_back(std::move(pass)); // from the next frame on
    else
        InsertOverlay(std::move(pass));
    return id;
}

void Renderer::InsertOverlay(OverlayPass pass)
{
    // Finds the first pass with a greater order, so equals keep the order they were added in: into
    // 0, 10 a new 10 goes last and a 5 in between.
    auto at = std::upper_bound(m_overlays.begin(), m_overlays.end(), pass.order,
                               [](int o, const OverlayPass& p) { return o < p.order; });
    m_overlays.insert(at, std::move(pass));
}

// An unknown id changes nothing. The waiting list is searched too, so a pass added and removed
// within the same frame is never drawn. Marked passes are erased at the end of DrawOverlays.
void Renderer::RemoveOverlayPass(int id)
{
    // Marked, not erased: the pass may be the one running.
    for (std::vector<OverlayPass>* list : {&m_overlays, &m_addedOverlays})
        for (OverlayPass& pass : *list)
            if (pass.id == id)
                pass.removed = true;
}

void Renderer::DrawOverlays()
{
    m_drawingOverlays = true;
    for (OverlayPass& pass : m_overlays)
    {
        if (pass.removed)
            continue;
        // Set again for each pass, because the one before may have changed any of this.
        glViewport(0, 0, Screen::Width(), Screen::Height());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // May call AddOverlayPass or RemoveOverlayPass, even for itself: additions wait in
        // m_addedOverlays and removals only set a flag, so the list keeps its shape during the
        // loop.
        pass.draw();
    }
    glDisable(GL_BLEND);
    m_drawingOverlays = false;
    // The loop is over, so erasing is possible now, and the waiting passes can then take their
    // places by order.
    std::erase_if(m_overlays, [](const OverlayPass& p) { return p.removed; });
    for (OverlayPass& pass : m_addedOverlays)
        if (!pass.removed)
            InsertOverlay(std::move(pass));
    m_addedOverlays.clear();
}

} // namespace Engine
