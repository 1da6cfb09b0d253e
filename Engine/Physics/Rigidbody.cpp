/*
 * Passes a component's settings, motion and forces on to its Bullet body, which exists while
 * `m_state` is set: from the simulation's AddBody on enable to its RemoveBody on disable or
 * destruction. Without a state, settings stay in the fields, pose queries fall back to the
 * transform, speeds read zero and forces are dropped. A body may ride on a carrier as its
 * passenger; pushes then go to the carrier's Bullet body, while the passenger's own mass and
 * inertia set their size. Continuous forces and torques on a lone body wait in sums instead, so
 * code that changes how they act must flush them first.
 */
#include "Engine/Physics/Rigidbody.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/PhysicsWorld.h"

#include <algorithm>

namespace Engine
{
namespace
{

using PhysicsDetail::ToBt;
using PhysicsDetail::ToVector;

// Null when the world has no physics system, as the lookup does not create one. Callers that hold
// a state dereference the result unchecked: the physics system owns that state, so it must exist.
PhysicsDetail::Simulation* FindSimulation(const Component& component)
{
    auto* physics = component.GetGameObject().GetWorld().FindSystem<PhysicsWorld>();
    return physics ? &physics->Detail() : nullptr;
}

// The world inertia tensor times `v`: turns an angular acceleration into a torque.
btVector3 TimesInertia(const btRigidBody& body, const Vector3& v)
{
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    const btVector3 inertia = body.getLocalInertia();
    // Bullet keeps the inertia as a diagonal in body axes, so `v` is turned into them, scaled and
    // turned back; the transpose is the inverse of a rotation. With local inertia (1, 2, 3) and a
    // quarter turn about z, world (1, 0, 0) becomes (0, -1, 0), then (0, -2, 0), then (2, 0, 0):
    // world x meets the body's y inertia.
    const btVector3 local = basis.transpose() * ToBt(v);
    return basis * (local * inertia);
}

// The Bullet body that moves for this one: its carrier's while it rides on one.
btRigidBody& Moving(const PhysicsDetail::BodyState& state)
{
    return state.carrier ? *state.carrier->body : *state.body;
}

// Game bodies never sleep (Simulation::AddToDynamics), and waking one that cannot sleep only
// resets a timer nothing reads: the check keeps Bullet's call off the path of every force.
void Wake(btRigidBody& body)
{
    if (body.getActivationState() != DISABLE_DEACTIVATION)
        body.activate(true);
}

} // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody()
{
    // A component that holds no state skips the lookup through its object and world.
    if (m_state)
        if (auto* simulation = FindSimulation(*this))
            simulation->RemoveBody(*this);
}

void Rigidbody::OnEnable()
{
    // GetSystem creates the physics system if this is the world's first body; the teardown paths
    // use FindSystem, so they cannot bring it back.
    GetGameObject().GetWorld().GetSystem<PhysicsWorld>().Detail().AddBody(*this);
}

void Rigidbody::OnDisable()
{
    if (auto* simulation = FindSimulation(*this))
        simulation->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass)
{
    // Bullet treats zero mass as a static body, so zero and negative values become 1e-7.
    m_mass = std::max(mass, 1e-7f);
    if (m_state)
        FindSimulation(*this)->RefreshMass(*m_state);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_useGravity = use; // applied at the start of the next step
}

void Rigidbody::SetKinematic(bool kinematic)
{
    if (m_isKinematic == kinematic)
        return;
    m_isKinematic = kinematic;
    if (m_state)
        FindSimulation(*this)->RefreshKinematic(*this);
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z)
{
    m_freeze[0] = x;
    m_freeze[1] = y;
    m_freeze[2] = z;
    if (m_state)
    {
        // The torque so far turns under the axes it was added with; a frozen axis ends summing.
        PhysicsDetail::Simulation::FlushForces(*m_state);
        m_state->body->setAngularFactor(btVector3(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f));
        // The angular factor limits later torques but leaves the present spin alone, so frozen
        // axes are cleared by hand: freezing x and z turns (1, 2, 3) into (0, 2, 0).
        const btVector3 w = m_state->body->getAngularVelocity();
        m_state->body->setAngularVelocity(btVector3(x ? 0.0f : w.x(), y ? 0.0f : w.y(), z ? 0.0f : w.z()));
        PhysicsDetail::Simulation::HandOverForces(*m_state);
    }
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_detectCollisions == detect)
        return;
    m_detectCollisions = detect;
    if (m_state)
        FindSimulation(*this)->RefreshCollisionFilter(*m_state);
}

Vector3 Rigidbody::Velocity() const
{
    if (!m_state)
        return Vector3(0.0f);
    const btRigidBody& body = *m_state->body;
    // A carrier's Bullet body moves at the centre shared with its passengers.
    if (!m_state->passengers.empty())
        return ToVector(body.getVelocityInLocalPoint(PhysicsDetail::OwnCenterPosition(*m_state) -
                                                     body.getCenterOfMassPosition()));
    return ToVector(body.getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3& velocity)
{
    // The requested speed is dropped here, not kept for when the body is enabled or stops being
    // kinematic.
    if (!m_state || m_isKinematic)
        return;
    btRigidBody& body = *m_state->body;
    if (m_state->carrier)
    {
        // A passenger's change of speed pushes its carrier, as it would through a weld.
        const btVector3 change = (ToBt(velocity) - body.getLinearVelocity()) * m_mass;
        // The impulse acts at the passenger's centre, so it can turn the carrier too. Taking a 2
        // kg passenger from 1 to 4 gives an impulse of 6; through the centre of a 10 kg moving
        // body that adds 0.6, not 3, so the passenger may end short of the speed asked for.
        Moving(*m_state).applyImpulse(change, body.getCenterOfMassPosition() -
                                                  Moving(*m_state).getCenterOfMassPosition());
        Moving(*m_state).activate(true);
        // The impulse changed the carrier's Bullet body, while Velocity() reads the passenger's
        // own, which must be brought into line.
        PhysicsDetail::Simulation::FollowCarrier(*m_state);
        return;
    }
    body.activate(true);
    // A carrier's own centre, and with it the whole, takes the speed.
    const btVector3 ownOffset = PhysicsDetail::OwnCenterPosition(*m_state) - body.getCenterOfMassPosition();
    // A point's speed is the centre's plus spin cross offset, so the spin's share is taken off
    // first. With spin (0, 0, 2) and offset (1, 0, 0), asking for (5, 0, 0) sets (5, -2, 0), and
    // the own centre then moves at (5, 0, 0).
    body.setLinearVelocity(ToBt(velocity) - body.getAngularVelocity().cross(ownOffset));
    for (PhysicsDetail::BodyState* passenger : m_state->passengers)
        PhysicsDetail::Simulation::FollowCarrier(*passenger);
}

Vector3 Rigidbody::AngularVelocity() const
{
    return m_state ? ToVector(m_state->body->getAngularVelocity()) : Vector3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity)
{
    if (!m_state || m_isKinematic)
        return;
    btRigidBody& body = *m_state->body;
    if (m_state->carrier)
    {
        // The factor zeroes the requested spin on frozen axes.
        const btVector3 change = ToBt(velocity) * body.getAngularFactor() - body.getAngularVelocity();
        Moving(*m_state).applyTorqueImpulse(TimesInertia(body, ToVector(change)));
        Moving(*m_state).activate(true);
        PhysicsDetail::Simulation::FollowCarrier(*m_state);
        return;
    }
    body.activate(true);
    body.setAngularVelocity(ToBt(velocity) * body.getAngularFactor());
}

Vector3 Rigidbody::Position() const
{
    if (!m_state)
        return GetTransform().Position();
    const btTransform& world = m_state->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off to reach the
    // object's origin. With offset (0, 1, 0), a quarter turn about z and Bullet's origin at (5, 0,
    // 0), the offset turns to (-1, 0, 0) and the position is (6, 0, 0).
    return ToVector(world.getOrigin()) - RotateVector(Rotation(), m_state->centerOfMass);
}

Quaternion Rigidbody::Rotation() const
{
    return m_state ? PhysicsDetail::ToQuaternion(m_state->body->getWorldTransform().getRotation())
                   : GetTransform().Rotation();
}

void Rigidbody::MovePosition(const Vector3& position)
{
    if (m_state)
        FindSimulation(*this)->Teleport(*m_state, position, Rotation());
    else
        GetTransform().SetPosition(position);
}

void Rigidbody::MoveRotation(const Quaternion& rotation)
{
    // Holding Position() fixed turns the body about its object's origin, not its centre of mass.
    if (m_state)
        FindSimulation(*this)->Teleport(*m_state, Position(), rotation);
    else
        GetTransform().SetRotation(rotation);
}

Vector3 Rigidbody::WorldCenterOfMass() const
{
    if (m_state)
        return ToVector(PhysicsDetail::OwnCenterPosition(*m_state));
    return GetTransform().TransformPoint(m_centerOfMass);
}

void Rigidbody::SetCenterOfMass(const Vector3& local)
{
    // Tells an offset of zero that was asked for from the field's default zero.
    m_hasCustomCenterOfMass = true;
    m_centerOfMass = local;
    if (m_state)
        FindSimulation(*this)->RefreshMass(*m_state);
}

Vector3 Rigidbody::PointVelocity(const Vector3& worldPoint) const
{
    if (!m_state)
        return Vector3(0.0f);
    const btRigidBody& body = *m_state->body;
    return ToVector(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
}

void Rigidbody::ApplyForceNow(const Vector3& force, ForceMode mode)
{
    if (!m_state || m_isKinematic)
        return;
    // A force at the body's own centre turns nothing but a carrier with passengers, or the
    // carrier a passenger rides on: only those need the lever arm.
    if (m_state->carrier || !m_state->passengers.empty())
    {
        // Force and mode go on unscaled, since the callee applies the mass itself.
        ApplyForceAtPositionNow(force, ToVector(PhysicsDetail::OwnCenterPosition(*m_state)), mode);
        return;
    }
    btRigidBody& body = *m_state->body;
    Wake(body);
    // Bullet divides by mass again, so per-mass modes multiply first: a VelocityChange of 3 on 2
    // kg is an impulse of 6 and adds 3. Continuous amounts gather in Bullet until the step;
    // impulses change the velocity at once.
    const btVector3 amount = ToBt(IsPerMass(mode) ? force * m_mass : force);
    if (IsContinuous(mode))
        body.applyCentralForce(amount);
    else
        body.applyCentralImpulse(amount);
}

void Rigidbody::ApplyForceAtPositionNow(const Vector3& force, const Vector3& worldPosition, ForceMode mode)
{
    if (!m_state || m_isKinematic)
        return;
    btRigidBody& body = Moving(*m_state);
    Wake(body);
    // The arm starts at the moving body's centre, the carrier's for a passenger, because Bullet
    // takes it relative to the body it is applied to.
    const btVector3 arm = ToBt(worldPosition) - body.getCenterOfMassPosition();
    const btVector3 amount = ToBt(IsPerMass(mode) ? force * m_mass : force);
    if (IsContinuous(mode))
        body.applyForce(amount, arm);
    else
        body.applyImpulse(amount, arm);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode)
{
    if (!m_state || m_isKinematic)
        return;
    // Per-mass modes weigh this body; the torque turns whatever moves it.
    const btRigidBody& own = *m_state->body;
    btRigidBody& body = Moving(*m_state);
    Wake(body);
    switch (mode)
    {
    case ForceMode::Force:
        // Summing implies no carrier, so `body` and `own` are the same here and the sum belongs to
        // this body.
        if (m_sumsForces)
        {
            m_torqueSum += torque;
            m_forcesPending = true;
        }
        else
            body.applyTorque(ToBt(torque));
        break;
    case ForceMode::Acceleration:
        if (m_sumsForces)
        {
            // Converted with the pose at the time of the call, so the sum holds plain torques
            // whichever mode they came in.
            m_torqueSum += ToVector(TimesInertia(own, torque));
            m_forcesPending = true;
        }
        else
            body.applyTorque(TimesInertia(own, torque));
        break;
    case ForceMode::Impulse:
        body.applyTorqueImpulse(ToBt(torque));
        break;
    case ForceMode::VelocityChange:
        // Impulses bypass the sums and change the spin at once. On a carrier this body's inertia
        // still sets the size, so a heavier carrier turns by less than the amount given.
        body.applyTorqueImpulse(TimesInertia(own, torque));
        break;
    }
}

void Rigidbody::WakeUp()
{
    if (m_state)
        Moving(*m_state).activate(true);
}

} // namespace Engine
