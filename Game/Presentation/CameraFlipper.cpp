/*
 * Mirrors cameras through two static render callbacks that consult one shared list. Flip edits
 * that list and installs the callbacks on first use, while the mirrored matrix itself is built
 * just before a listed camera renders. Culling is inverted for the length of that render only.
 */
#include "Game/Presentation/CameraFlipper.h"

#include "Engine/Render/Camera.h"
#include "Engine/Render/Renderer.h"
#include "Game/Presentation/GlobalCamera.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace Game
{
namespace
{
Engine::Matrix4 Mirrored(const Engine::Camera& camera)
{
    // The scale acts first, in view space: a point at x = 2 is projected as if it were at x = -2,
    // with y and z unchanged.
    return camera.ComputedProjectionMatrix() * glm::scale(Engine::Matrix4(1.0f), {-1.0f, 1.0f, 1.0f});
}

void RestoreMatrices(Engine::Camera& camera)
{
    camera.ResetWorldToCamera();
    camera.ResetProjection();
}
} // namespace

bool CameraFlipper::IsFlipped(const Engine::Camera* camera) noexcept
{
    if (!camera)
        return false;
    return std::any_of(s_flippedCameras.begin(), s_flippedCameras.end(),
                       [camera](const Engine::Ref<Engine::Camera>& c) { return c.Is(camera); });
}

bool CameraFlipper::IsGlobalCameraFlipped() noexcept
{
    return IsFlipped(ResolveCamera(nullptr));
}

void CameraFlipper::Flip(Engine::Camera& camera)
{
    LateInitialize();
    auto it = std::find_if(s_flippedCameras.begin(), s_flippedCameras.end(),
                           [&camera](const Engine::Ref<Engine::Camera>& c) { return c.Is(&camera); });
    if (it != s_flippedCameras.end())
    {
        // BeforeRender skips unlisted cameras, so the override must be cleared here or the picture
        // would stay mirrored.
        RestoreMatrices(camera);
        s_flippedCameras.erase(it);
    }
    else
        s_flippedCameras.emplace_back(camera);
    // Posted after the list has changed, so a subscriber that asks IsFlipped gets the new state.
    if (IEventBus* bus = Services::Get<IEventBus>())
        bus->Post(OnFlipped{&camera});
}

void CameraFlipper::SetFlipped(Engine::Camera& camera, bool flipped)
{
    if (IsFlipped(&camera) != flipped)
        Flip(camera);
}

void CameraFlipper::LateInitialize()
{
    if (s_initialised)
        return;
    s_initialised = true;
    Engine::Camera::onPreRender.Add(&CameraFlipper::BeforeRender);
    Engine::Camera::onPostRender.Add(&CameraFlipper::AfterRender);
}

bool CameraFlipper::MirrorsProjection(const Engine::Camera& camera) noexcept
{
    return camera.HasProjectionOverride() && camera.ProjectionMatrix() == Mirrored(camera);
}

void CameraFlipper::BeforeRender(Engine::Camera& camera)
{
    if (!IsFlipped(&camera))
        return;
    // The mirror reverses the winding of every triangle.
    Engine::Renderer::SetInvertCulling(true);
    RestoreMatrices(camera);
    camera.SetProjectionOverride(Mirrored(camera));
}

void CameraFlipper::AfterRender(Engine::Camera& camera)
{
    // Inverted culling is renderer-wide state; left on, it would leak into the next camera's
    // render.
    if (IsFlipped(&camera))
        Engine::Renderer::SetInvertCulling(false);
}

} // namespace Game
