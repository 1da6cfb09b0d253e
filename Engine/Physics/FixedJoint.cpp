/*
 * Registers a fixed joint with the physics simulation while it is enabled, and has the simulation
 * rebuild the connection when a setting changes, which takes the bodies' current placement as the
 * pose to hold.
 */
#include "Engine/Physics/FixedJoint.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"

#include <cmath>

namespace Engine
{
namespace
{

PhysicsDetail::Simulation* FindSimulation(const Component& component)
{
    auto* physics = component.GetGameObject().GetWorld().FindSystem<PhysicsWorld>();
    return physics ? &physics->Detail() : nullptr;
}

} // namespace

FixedJoint::~FixedJoint()
{
    // RemoveJoint clears m_state, so a joint that was disabled first skips the lookup here.
    if (m_state)
        if (auto* simulation = FindSimulation(*this))
            simulation->RemoveJoint(*this);
}

void FixedJoint::SetConnectedBody(Rigidbody* body)
{
    m_connected = body;
    if (m_state)
        FindSimulation(*this)->RebuildJoint(*this);
}

void FixedJoint::SetBreakForce(float force)
{
    // 0 stands for "never breaks" (also for infinity and nonsense values).
    m_breakForce = std::isfinite(force) && force > 0.0f ? force : 0.0f;
    // A joint with a break force cannot be carried, so a change may swap carrying for a constraint
    // or back.
    if (m_state)
        FindSimulation(*this)->RebuildJoint(*this);
}

void FixedJoint::OnEnable()
{
    GetGameObject().GetWorld().GetSystem<PhysicsWorld>().Detail().AddJoint(*this);
}

void FixedJoint::OnDisable()
{
    if (auto* simulation = FindSimulation(*this))
        simulation->RemoveJoint(*this);
}

} // namespace Engine
