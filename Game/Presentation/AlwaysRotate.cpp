/*
 * Adds a small turn about one chosen axis to the object's local rotation each frame.
 */
#include "Game/Presentation/AlwaysRotate.h"

#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"

#include <glm/gtc/quaternion.hpp>

namespace Game
{

void AlwaysRotate::LateUpdate()
{
    Engine::Vector3 direction;
    switch (axis)
    {
    case X:
        direction = Engine::Vectors::Right;
        break;
    case Y:
        direction = Engine::Vectors::Up;
        break;
    case Z:
        direction = Engine::Vectors::Forward;
        break;
    // Combined flags such as X | Y, which is 3, end here and turn nothing.
    default:
        return;
    }
    Engine::Transform& transform = GetTransform();
    const float degrees = rotationSpeed * Engine::Time::DeltaTime();
    // Multiplying on the right turns about the object's own axis, not its parent's.
    transform.SetLocalRotation(transform.LocalRotation() * glm::angleAxis(glm::radians(degrees), direction));
}

} // namespace Game
