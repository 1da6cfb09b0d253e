/*
 * Keeps a light registered with its world's renderer while it is enabled, and reads its direction
 * from the transform on each call.
 */
#include "Engine/Render/Light.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Renderer.h"

namespace Engine
{

void Light::OnEnable()
{
    GetGameObject().GetWorld().GetSystem<Renderer>().Register(*this);
}

void Light::OnDisable()
{
    if (Renderer* renderer = GetGameObject().GetWorld().FindSystem<Renderer>())
        renderer->Unregister(*this);
}

Vector3 Light::Direction() const noexcept
{
    return GetTransform().Forward();
}

} // namespace Engine
