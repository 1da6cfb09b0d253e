/*
 * Each frame sets an object's local scale from its distance to a camera, by a curve between a
 * minimum and a maximum distance.
 */
#include "Game/Presentation/ScaleWithCameraDistance.h"

#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Game/Presentation/AnimationCurveExtensions.h"
#include "Game/Presentation/GlobalCamera.h"

#include <glm/geometric.hpp>

namespace Game
{

float ScaleWithCameraDistance::ScaleAt(float distance) const noexcept
{
    if (distance <= minDistance)
        return minScale;
    if (distance >= maxDistance)
        return maxScale;
    // Only distances strictly between the two limits get here, so the range passed on is positive.
    // A curve value of 0.5 with scales 1 and 2.5 gives 1.75.
    return minScale + (maxScale - minScale) *
                          AnimationCurveExtensions::EvaluateCustom(scaleToDistance, distance - minDistance,
                                                                   maxDistance - minDistance);
}

void ScaleWithCameraDistance::Awake()
{
    if (!customCamera)
        customCamera = Engine::Camera::Main();
}

void ScaleWithCameraDistance::Update()
{
    // Tried again each frame while no camera is known, since none may have existed at Awake.
    if (!customCamera)
        customCamera = ResolveCamera(nullptr);
    Engine::Camera* camera = customCamera.Get();
    if (!camera)
        return;
    Engine::Transform& transform = GetTransform();
    m_distance = glm::distance(transform.Position(), camera->GetTransform().Position());
    const float scale = ScaleAt(m_distance);
    transform.SetLocalScale({scale, scale, scale});
}

} // namespace Game
