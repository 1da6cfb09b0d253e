#pragma once
// A camera: where the picture is seen from and how it is projected. Its math (rays from screen
// points, screen points of world points, matrices) works with no GL context at all.
//
// Conventions: the camera looks along its transform's forward (+z); view space is GL's (the
// camera looks down -z), so WorldToCameraMatrix negates z. Screen points are pixels with the
// origin at the bottom left of the screen.

#include "Engine/Core/Component.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Math.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Platform/Screen.h"

#include <functional>
#include <optional>
#include <vector>

namespace Engine
{

// Pixels per world unit at `world`, for a view-projection and half the viewport's height times
// the projection's vertical scale (what Camera::PixelsPerUnitAt works out for a camera); 0
// behind the camera. For loops over many points of one view.
[[nodiscard]] inline float PixelsPerUnit(const Matrix4& viewProjection, float halfHeightScale,
                                         const Vector3& world) noexcept
{
    const float w = viewProjection[0][3] * world.x + viewProjection[1][3] * world.y +
                    viewProjection[2][3] * world.z + viewProjection[3][3];
    return w > 1e-6f ? halfHeightScale / w : 0.0f;
}

class Camera;

// A camera's world-to-screen conversion as its matrices and viewport stand, worked out once
// for loops over many points of one view (Camera::ScreenMapping).
struct ScreenMapping
{
    Matrix4 view;       // world to camera
    Matrix4 projection; // camera to clip
    Rect pixels;        // the viewport in screen pixels

    // As Camera::WorldToScreenPoint, to the bit.
    [[nodiscard]] Vector3 WorldToScreenPoint(const Vector3& world) const noexcept;
};

// Handlers called with each camera around its render, in the order added. Safe to add or
// remove handlers from inside a handler (additions run from the next render on).
class CameraCallbackList
{
public:
    using Handler = std::function<void(Camera&)>;
    int Add(Handler handler);
    void Remove(int id);
    void Invoke(Camera& camera);
    [[nodiscard]] size_t Count() const noexcept;

private:
    struct Entry
    {
        int id;
        Handler handler;
        bool removed;
    };
    std::vector<Entry> m_entries;
    std::vector<Entry> m_added; // added while invoking: joined afterwards, so no entry moves mid-call
    int m_nextId = 1;
    bool m_invoking = false;
};

enum class CameraProjection
{
    Perspective,
    Orthographic,
};

enum class CameraClear
{
    SolidColor, // colour and depth
    DepthOnly,
    Nothing,
};

class Camera final : public Component
{
public:
    // Process-wide hooks around every camera's render.
    static CameraCallbackList onPreRender;
    static CameraCallbackList onPostRender;

    // The camera marked main, else the enabled camera drawn first; null when there is none.
    [[nodiscard]] static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;

    // ---- Settings
    [[nodiscard]] CameraProjection Projection() const noexcept { return m_projection; }
    void SetProjection(CameraProjection projection) noexcept { m_projection = projection; }
    [[nodiscard]] float FieldOfView() const noexcept { return m_fieldOfView; }
    void SetFieldOfView(float degrees) noexcept { m_fieldOfView = degrees; }
    [[nodiscard]] float OrthographicSize() const noexcept { return m_orthographicSize; }
    void SetOrthographicSize(float halfHeight) noexcept { m_orthographicSize = halfHeight; }
    [[nodiscard]] float NearClip() const noexcept { return m_near; }
    [[nodiscard]] float FarClip() const noexcept { return m_far; }
    void SetClipPlanes(float nearClip, float farClip) noexcept;
    [[nodiscard]] CameraClear ClearMode() const noexcept { return m_clear; }
    void SetClearMode(CameraClear clear) noexcept { m_clear = clear; }
    [[nodiscard]] Color BackgroundColor() const noexcept { return m_background; }
    void SetBackgroundColor(const Color& color) noexcept { m_background = color; }
    // Cameras draw in increasing depth; later ones draw over earlier ones.
    [[nodiscard]] float Depth() const noexcept { return m_depth; }
    void SetDepth(float depth) noexcept { m_depth = depth; }
    // The part of the screen drawn to, in fractions of the screen (0..1).
    [[nodiscard]] const Rect& Viewport() const noexcept { return m_viewport; }
    void SetViewport(const Rect& viewport) noexcept { m_viewport = viewport; }
    [[nodiscard]] LayerMask CullingMask() const noexcept { return m_cullingMask; }
    void SetCullingMask(LayerMask mask) noexcept { m_cullingMask = mask; }
    [[nodiscard]] bool IsMain() const noexcept { return m_isMain; }
    void SetMain(bool main) noexcept { m_isMain = main; }

    // ---- Matrices
    // The viewport in screen pixels.
    [[nodiscard]] Rect PixelRect() const noexcept;
    [[nodiscard]] float Aspect() const noexcept;
    // The override when one is set, else the one computed from the settings.
    [[nodiscard]] Matrix4 ProjectionMatrix() const noexcept;
    [[nodiscard]] Matrix4 ComputedProjectionMatrix() const noexcept;
    void SetProjectionOverride(const Matrix4& projection) noexcept { m_projectionOverride = projection; }
    void ResetProjection() noexcept { m_projectionOverride.reset(); }
    [[nodiscard]] bool HasProjectionOverride() const noexcept { return m_projectionOverride.has_value(); }
    [[nodiscard]] Matrix4 WorldToCameraMatrix() const noexcept;
    [[nodiscard]] Matrix4 ComputedWorldToCameraMatrix() const noexcept;
    void SetWorldToCameraOverride(const Matrix4& view) noexcept { m_viewOverride = view; }
    void ResetWorldToCamera() noexcept { m_viewOverride.reset(); }

    // ---- Conversions (through the current matrices, overrides included)
    // The ray from the near plane through a screen pixel.
    [[nodiscard]] Ray ScreenPointToRay(const Vector2& pixel) const noexcept;
    // x, y: screen pixels; z: distance in front of the camera in world units (negative behind).
    [[nodiscard]] Vector3 WorldToScreenPoint(const Vector3& world) const noexcept;
    // The current matrices and viewport, for converting many points while the camera stays.
    [[nodiscard]] ScreenMapping CurrentScreenMapping() const noexcept;
    // The world point at screen pixel (x, y) and distance z in front of the camera.
    [[nodiscard]] Vector3 ScreenToWorldPoint(const Vector3& screen) const noexcept;
    // Pixels that one world unit at `world` spans on screen (up the view); 0 behind the camera.
    [[nodiscard]] float PixelsPerUnitAt(const Vector3& world) const noexcept;

private:
    CameraProjection m_projection = CameraProjection::Perspective;
    float m_fieldOfView = 60.0f;     // vertical, degrees
    float m_orthographicSize = 5.0f; // half the view height, world units
    float m_near = 0.3f;             // world units, > 0
    float m_far = 1000.0f;           // world units, > near
    CameraClear m_clear = CameraClear::SolidColor;
    Color m_background{0.19f, 0.30f, 0.47f, 1.0f};
    float m_depth = 0.0f;
    Rect m_viewport{0.0f, 0.0f, 1.0f, 1.0f};
    LayerMask m_cullingMask = LayerMask::All();
    bool m_isMain = false;
    std::optional<Matrix4> m_projectionOverride;
    std::optional<Matrix4> m_viewOverride;
};

} // namespace Engine
