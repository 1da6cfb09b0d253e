/*
 * Ties a collider component to the Bullet simulation of its world. Enabling adds it there,
 * disabling or destroying takes it out, and setters store their value before ShapeChanged, which
 * rebuilds the simulated shape if there is one. The queries read that shape through m_state, and
 * without it build a temporary one from the collider's fields and the transform.
 */
#include "Engine/Physics/Collider.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

namespace Engine
{
namespace
{

// Uses FindSystem, not GetSystem, so that disabling or destroying a collider never creates a
// physics system; null if the world has none.
PhysicsDetail::Simulation* FindSimulation(const Component& component)
{
    auto* physics = component.GetGameObject().GetWorld().FindSystem<PhysicsWorld>();
    return physics ? &physics->Detail() : nullptr;
}

btTransform FrameOf(const Collider& collider)
{
    const Transform& transform = collider.GetTransform();
    return btTransform(PhysicsDetail::ToBt(transform.Rotation()),
                       PhysicsDetail::ToBt(transform.TransformPoint(collider.Center())));
}

} // namespace

Collider::~Collider()
{
    if (auto* simulation = FindSimulation(*this))
    {
        simulation->RemoveCollider(*this);
        simulation->ForgetCollider(InstanceId());
    }
}

void Collider::OnEnable()
{
    // GetSystem creates the physics system if this is the first use of it.
    GetGameObject().GetWorld().GetSystem<PhysicsWorld>().Detail().AddCollider(*this);
}

void Collider::OnDisable()
{
    if (auto* simulation = FindSimulation(*this))
        simulation->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger)
{
    // An unchanged flag returns early and spares a rebuild; the other setters rebuild on every
    // call.
    if (m_isTrigger == trigger)
        return;
    m_isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center)
{
    m_center = center;
    ShapeChanged();
}

void Collider::ShapeChanged()
{
    // The simulation is dereferenced unchecked: a set m_state must imply that the physics system
    // exists.
    if (m_state)
        FindSimulation(*this)->RebuildCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const
{
    // Null both without simulation state and when that state has no body.
    return m_state && m_state->body ? m_state->body->owner : nullptr;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const
{
    btVector3 low, high;
    if (m_state)
        m_state->shape->getAabb(PhysicsDetail::Simulation::ShapeWorldTransform(*m_state), low, high);
    else
        PhysicsDetail::Simulation::MakeShape(*this, GetTransform().LossyScale())
            ->getAabb(FrameOf(*this), low, high);
    min = PhysicsDetail::ToVector(low);
    max = PhysicsDetail::ToVector(high);
}

Vector3 Collider::ClosestPoint(const Vector3& point) const
{
    // Declared outside the branch so that a shape made here outlives the solver call below.
    std::unique_ptr<btCollisionShape> temporary;
    const btCollisionShape* shape = m_state ? m_state->shape.get() : nullptr;
    if (!shape)
    {
        temporary = PhysicsDetail::Simulation::MakeShape(*this, GetTransform().LossyScale());
        shape = temporary.get();
    }
    const btTransform frame =
        m_state ? PhysicsDetail::Simulation::ShapeWorldTransform(*m_state) : FrameOf(*this);
    btGjkEpaSolver2::sResults results;
    const btScalar distance = btGjkEpaSolver2::SignedDistance(
        PhysicsDetail::ToBt(point), 0.0f, static_cast<const btConvexShape*>(shape), frame, results);
    // On or inside the shape the point is its own answer. For a sphere of radius 1 and a point 3
    // from its centre, the distance is 2 and the witness on the surface is returned.
    if (distance <= 0.0f || results.status != btGjkEpaSolver2::sResults::Separated)
        return point;
    return PhysicsDetail::ToVector(results.witnesses[0]);
}

void BoxCollider::SetSize(const Vector3& size)
{
    m_size = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius)
{
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetSize(float radius, float height)
{
    m_radius = radius;
    m_height = height;
    ShapeChanged();
}

void MeshCollider::SetPoints(std::vector<Vector3> points)
{
    m_points = std::move(points);
    ShapeChanged();
}

} // namespace Engine
