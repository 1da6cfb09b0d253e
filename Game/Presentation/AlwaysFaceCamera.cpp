#include "Game/Presentation/AlwaysFaceCamera.h"

#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Game/Presentation/GlobalCamera.h"

#include <glm/geometric.hpp>

namespace Game
{

Engine::Camera* AlwaysFaceCamera::cameraToFace() const noexcept
{
    return ResolveCamera(customCamera.Get());
}

void AlwaysFaceCamera::LateUpdate()
{
    Engine::Camera* camera = cameraToFace();
    if (!camera)
        return;
    Engine::Transform& transform = GetTransform();
    const Engine::Vector3 position = transform.Position();
    Engine::Vector3 target = camera->GetTransform().Position();
    if (onlyRotateAroundX)
        target.x = position.x;
    const Engine::Vector3 away = position - target;
    if (glm::dot(away, away) < 1e-10f)
        return;
    // Looking at the camera, then reversed: a text's front is the side away from its forward.
    transform.SetRotation(Engine::LookRotation(away, Engine::Vectors::Up));
}

} // namespace Game
