/*
 * Turns a camera's settings and transform into matrices, converts between screen pixels and world
 * points, and runs the callbacks around a render. The conversions read ProjectionMatrix,
 * WorldToCameraMatrix and PixelRect afresh on each call, so a changed setting, override or screen
 * size shows at once. Enabling a camera enters it in the renderer's list and disabling takes it
 * out; Main searches that list.
 */
#include "Engine/Render/Camera.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace Engine
{

CameraCallbackList Camera::onPreRender;
CameraCallbackList Camera::onPostRender;

// ---- Callback list

int CameraCallbackList::Add(Handler handler)
{
    // Ids count up from 1 and are not handed out again, so a stale id given to Remove matches no
    // later handler.
    const int id = m_nextId++;
    (m_invoking ? m_added : m_entries).push_back({id, std::move(handler), false});
    return id;
}

void CameraCallbackList::Remove(int id)
{
    // Marked, not erased: the handler may be the one running.
    for (std::vector<Entry>* list : {&m_entries, &m_added})
        for (Entry& e : *list)
            if (e.id == id)
                e.removed = true;
}

// A handler removed by an earlier one in the same pass is skipped at once, but its entry is erased
// only after the loop, when nothing iterates over the list.
void CameraCallbackList::Invoke(Camera& camera)
{
    m_invoking = true;
    for (Entry& e : m_entries)
        if (!e.removed)
            e.handler(camera);
    m_invoking = false;
    std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
    // Joined at the end, so the order of adding holds; a handler both added and removed during the
    // pass never runs.
    for (Entry& e : m_added)
        if (!e.removed)
            m_entries.push_back(std::move(e));
    m_added.clear();
}

size_t CameraCallbackList::Count() const noexcept
{
    // Removed entries can linger until the next Invoke, so the flags are counted rather than the
    // list sizes.
    auto live = [](const std::vector<Entry>& list)
    { return std::count_if(list.begin(), list.end(), [](const Entry& e) { return !e.removed; }); };
    return static_cast<size_t>(live(m_entries) + live(m_added));
}

// ---- Camera

Camera* Camera::Main()
{
    World* world = World::TryCurrent();
    Renderer* renderer = world ? world->FindSystem<Renderer>() : nullptr;
    if (!renderer)
        return nullptr;
    Camera* first = nullptr;
    for (Camera* camera : renderer->Cameras())
    {
        if (!camera->IsActiveAndEnabled())
            continue;
        if (camera->m_isMain)
            return camera;
        // The strict comparison keeps the earlier registered of two equal depths: with depths 0,
        // -1, -1 and no main camera, the second is returned.
        if (!first || camera->m_depth < first->m_depth)
            first = camera;
    }
    return first;
}

void Camera::OnEnable()
{
    GetGameObject().GetWorld().GetSystem<Renderer>().Register(*this);
}

void Camera::OnDisable()
{
    // FindSystem can give null where OnEnable's GetSystem expects a renderer, so disabling also
    // works once the renderer is gone.
    if (Renderer* renderer = GetGameObject().GetWorld().FindSystem<Renderer>())
        renderer->Unregister(*this);
}

void Camera::SetClipPlanes(float nearClip, float farClip) noexcept
{
    // Near is clamped first because far is measured from the clamped value: (0, 0) becomes near
    // 0.0001 and far 0.0011, which keeps the depth range from collapsing.
    m_near = std::max(nearClip, 1e-4f);
    m_far = std::max(farClip, m_near + 1e-3f);
}

Rect Camera::PixelRect() const noexcept
{
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // A viewport of (0.5, 0, 0.5, 1) on a 1280 x 720 screen gives (640, 0, 640, 720).
    return {m_viewport.x * w, m_viewport.y * h, m_viewport.width * w, m_viewport.height * h};
}

float Camera::Aspect() const noexcept
{
    const Rect r = PixelRect();
    // An empty height gives a square aspect instead of a division by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4 Camera::ComputedProjectionMatrix() const noexcept
{
    const float aspect = Aspect();
    if (m_projection == CameraProjection::Orthographic)
    {
        // Size 5 at aspect 1.6 shows x from -8 to 8 and y from -5 to 5.
        const float h = m_orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, m_near, m_far);
    }
    return glm::perspective(glm::radians(m_fieldOfView), aspect, m_near, m_far);
}

Matrix4 Camera::ProjectionMatrix() const noexcept
{
    return m_projectionOverride ? *m_projectionOverride : ComputedProjectionMatrix();
}

Matrix4 Camera::ComputedWorldToCameraMatrix() const noexcept
{
    const Transform& t = GetTransform();
    // Built from position and rotation alone, so a scale on the transform does not stretch the
    // view.
    const Matrix4 cameraToWorld = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    // The flip comes after the inverse: a point 10 units ahead is at z = 10 in the camera's own
    // space and at -10 in view space.
    return glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

Matrix4 Camera::WorldToCameraMatrix() const noexcept
{
    return m_viewOverride ? *m_viewOverride : ComputedWorldToCameraMatrix();
}

Ray Camera::ScreenPointToRay(const Vector2& pixel) const noexcept
{
    const Rect r = PixelRect();
    // Maps the viewport to -1..1: with x = 640 and width 640, pixel 960 gives 0, the centre.
    const Vector2 ndc((pixel.x - r.x) / r.width * 2.0f - 1.0f, (pixel.y - r.y) / r.height * 2.0f - 1.0f);
    const Matrix4 inverse = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
    // Depths -1 and 1 are GL's near and far planes; dividing by w afterwards undoes the
    // perspective.
    Vector4 nearPoint = inverse * Vector4(ndc, -1.0f, 1.0f);
    Vector4 farPoint = inverse * Vector4(ndc, 1.0f, 1.0f);
    const Vector3 origin = Vector3(nearPoint) / nearPoint.w;
    const Vector3 end = Vector3(farPoint) / farPoint.w;
    return {origin, glm::normalize(end - origin)};
}

Vector3 ScreenMapping::WorldToScreenPoint(const Vector3& world) const noexcept
{
    const Vector4 viewPoint = view * Vector4(world, 1.0f);
    const Vector4 clip = projection * viewPoint;
    const Rect& r = pixels;
    // Only a w close to zero is replaced. Points behind a perspective camera keep their negative
    // w, so their x and y come out mirrored and callers must look at the sign of z.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const Vector2 ndc(clip.x / w, clip.y / w);
    return {r.x + (ndc.x + 1.0f) * 0.5f * r.width, r.y + (ndc.y + 1.0f) * 0.5f * r.height, -viewPoint.z};
}

ScreenMapping Camera::CurrentScreenMapping() const noexcept
{
    return {WorldToCameraMatrix(), ProjectionMatrix(), PixelRect()};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const noexcept
{
    return CurrentScreenMapping().WorldToScreenPoint(world);
}

float Camera::PixelsPerUnitAt(const Vector3& world) const noexcept
{
    const Matrix4 projection = ProjectionMatrix();
    // With a 90 degree field of view the vertical scale is 1, so a 1080 pixel high viewport gives
    // 540, and a point 10 units ahead gets 54 pixels per unit. The absolute value allows for an
    // override that flips y.
    return PixelsPerUnit(projection * WorldToCameraMatrix(),
                         PixelRect().height * std::abs(projection[1][1]) * 0.5f, world);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const noexcept
{
    const Ray ray = ScreenPointToRay(Vector2(screen));
    // The ray starts on the near plane; walk to the plane at depth z in front of the camera.
    const Vector3 forward = GetTransform().Forward();
    const float along = glm::dot(ray.direction, forward);
    const float nearDepth = glm::dot(ray.origin - GetTransform().Position(), forward);
    // Dividing by the cosine lengthens the walk for pixels off the centre: near depth 0.3, z = 10
    // and cosine 0.8 give t = 9.7 / 0.8 = 12.125. A ray parallel to the plane stays at its origin.
    const float t = std::abs(along) > 1e-9f ? (screen.z - nearDepth) / along : 0.0f;
    return ray.GetPoint(t);
}

} // namespace Engine
