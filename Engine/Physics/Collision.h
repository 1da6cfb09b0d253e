#pragma once
// What a collision callback is told.

#include "Engine/Core/Math.h"

#include <vector>

namespace Engine
{

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint
{
    Vector3 point{0.0f};     // world position on the other collider's surface
    Vector3 normal{0.0f};    // from the other collider towards this one
    float separation = 0.0f; // negative when penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Valid only during the callback.
struct Collision
{
    Collider* collider = nullptr;     // the other collider
    Collider* thisCollider = nullptr; // this side's collider
    Rigidbody* rigidbody = nullptr;   // the other body, or null for a static collider
    GameObject* gameObject = nullptr; // the other collider's object
    Vector3 relativeVelocity{0.0f};   // other's velocity minus this one's, at the contact
    Vector3 impulse{0.0f};
    std::vector<ContactPoint> contacts;
};

} // namespace Engine
