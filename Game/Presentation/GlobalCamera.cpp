/*
 * Stores the rig's main camera and resolves camera look-ups, falling through to the next choice
 * when the rig or its camera is missing.
 */
#include "Game/Presentation/GlobalCamera.h"

#include "Engine/Render/Camera.h"

namespace Game
{

void GlobalCamera::SetMainCamera(Engine::Camera* camera) noexcept
{
    m_mainCamera = camera;
}

Engine::Camera* ResolveCamera(Engine::Camera* custom) noexcept
{
    if (custom)
        return custom;
    if (GlobalCamera* rig = GlobalCamera::instance())
        if (Engine::Camera* camera = rig->mainCamera())
            return camera;
    return Engine::Camera::Main();
}

} // namespace Game
