// The registration side of the simulation: bodies and their compounds, colliders (static,
// trigger or a body's child) and fixed joints.
//
// Sections: helpers | bodies | mass and compounds | colliders | shapes and poses | joints

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/FixedJoint.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/Rigidbody.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine::PhysicsDetail
{
namespace
{

template <class T> void EraseAt(std::vector<std::unique_ptr<T>>& list, size_t index)
{
    if (index + 1 != list.size())
    {
        list[index] = std::move(list.back());
        list[index]->index = index;
    }
    list.pop_back();
}

template <class T, class A> void EraseValue(std::vector<T*, A>& list, T* value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

[[nodiscard]] btTransform ObjectFrame(const Transform& transform)
{
    const WorldPose pose = PoseOf(transform);
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

// Where a collider's shape sits in the world according to its transform.
[[nodiscard]] btTransform ColliderFrame(const Collider& collider)
{
    const Transform& transform = collider.GetTransform();
    return btTransform(ToBt(transform.Rotation()), ToBt(transform.TransformPoint(collider.Center())));
}

[[nodiscard]] bool IsIdentity(const btTransform& pose) noexcept
{
    return pose.getOrigin().length2() < 1e-12f && pose.getRotation().w() > 1.0f - 1e-7f;
}

constexpr float MinimumMass = 1e-7f;
constexpr float HullMargin = 0.01f; // hulls grow by their margin; keep it small

} // namespace

WorldPose PoseOf(const Transform& transform) noexcept
{
    // The transform's own, which keeps both while nothing above it moves: a ship docked under a
    // rocking dock walks up once a move, however often it is asked.
    return {transform.Position(), transform.Rotation()};
}

// ---------------------------------------------------------------------------------------------
// Bodies

void Simulation::AddBody(Rigidbody& rigidbody)
{
    if (rigidbody.m_state)
        return;
    auto state = std::make_unique<BodyState>();
    BodyState& body = *state;
    body.owner = &rigidbody;
    body.id = m_nextId++;
    body.compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body.compound.get(), btVector3(0, 0, 0));
    info.m_friction = 0.6f;
    body.body = std::make_unique<btRigidBody>(info);
    body.body->setUserIndex(BodyTag);
    body.body->setUserPointer(&body);
    // Gravity comes from the step; gyroscopic torque is left out (spinning tops are not our game).
    body.body->setFlags((body.body->getFlags() | BT_DISABLE_WORLD_GRAVITY) &
                        ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body.body->setDamping(0.0f, 0.0f); // drag is applied by the step itself
    body.index = m_bodies.size();
    rigidbody.m_state = &body;
    m_bodies.push_back(std::move(state));

    ReattachColliders(rigidbody.GetGameObject(), nullptr);
    RebuildCompound(body);
    AddToDynamics(body);
    SyncJointsOf(&body);
    HandOverForces(body);
}

void Simulation::RemoveBody(Rigidbody& rigidbody)
{
    BodyState* body = rigidbody.m_state;
    if (!body)
        return;
    // Its colliders fall back to an ancestor's body or become static.
    ReattachColliders(rigidbody.GetGameObject(), body);
    for (auto& joint : m_joints)
        if (joint->bodyA == body || joint->bodyB == body)
            DisconnectJoint(*joint);
    RemoveFromDynamics(*body);
    HandOverForces(*body); // out of the world: the sums end with the body
    rigidbody.m_state = nullptr;
    EraseAt(m_bodies, body->index);
}

void Simulation::AddToDynamics(BodyState& body)
{
    m_dynamics.addRigidBody(body.body.get());
    // Game bodies never sleep: a sleeping body would ignore the game's forces.
    body.body->forceActivationState(DISABLE_DEACTIVATION);
}

void Simulation::RemoveFromDynamics(BodyState& body)
{
    m_dynamics.removeRigidBody(body.body.get());
}

void Simulation::RefreshKinematic(Rigidbody& rigidbody)
{
    BodyState* body = rigidbody.m_state;
    if (!body)
        return;
    for (auto& joint : m_joints)
        if (joint->bodyA == body || joint->bodyB == body)
            DisconnectJoint(*joint);
    // Bullet files bodies by kind when they are added: out, change, back in.
    RemoveFromDynamics(*body);
    ApplyMassProperties(*body);
    body->body->setLinearVelocity(btVector3(0, 0, 0));
    body->body->setAngularVelocity(btVector3(0, 0, 0));
    body->body->setInterpolationWorldTransform(body->body->getWorldTransform());
    AddToDynamics(*body);
    SyncJointsOf(body);
    HandOverForces(*body);
}

void Simulation::HandOverForces(BodyState& body)
{
    Rigidbody& owner = *body.owner;
    btRigidBody& rb = *body.body;
    FlushForces(body);
    // Only a body moved by its own Bullet body sums; a sleeping one would need waking first,
    // and Bullet scales each torque by the free axes of the moment it is added.
    const auto free = [](const btVector3& factor)
    { return factor.x() == 1 && factor.y() == 1 && factor.z() == 1; };
    owner.m_sumsForces = !owner.IsKinematic() && !body.carrier && body.passengers.empty() && rb.isInWorld() &&
                         rb.getActivationState() == DISABLE_DEACTIVATION && free(rb.getAngularFactor()) &&
                         free(rb.getLinearFactor());
    owner.m_centre = owner.m_sumsForces ? &rb.getCenterOfMassPosition().x() : nullptr;
    if (owner.m_sumsForces)
    {
        // The sums go on from what Bullet holds, which they replace until the next hand-over.
        owner.m_forceSum = ToVector(rb.getTotalForce());
        owner.m_torqueSum = ToVector(rb.getTotalTorque());
        owner.m_forcesPending = owner.m_forceSum != Vector3(0.0f) || owner.m_torqueSum != Vector3(0.0f);
        rb.clearForces();
    }
}

void Simulation::RefreshMass(BodyState& body)
{
    RebuildCompound(body);
}

void Simulation::RefreshCollisionFilter(BodyState& body)
{
    RefreshProxy(*body.body);
    for (ShapeState* trigger : body.triggers)
        RefreshProxy(*trigger->object);
}

void Simulation::Teleport(BodyState& body, const Vector3& position, const Quaternion& rotation)
{
    Transform& transform = body.owner->GetTransform();
    transform.SetPositionAndRotation(position, rotation);
    body.version = transform.Version();
    const btTransform frame = BodyFrame(body);
    body.body->setWorldTransform(frame);
    if (!body.owner->IsKinematic())
        body.body->setInterpolationWorldTransform(frame);
    body.body->activate(true);
    if (body.body->getBroadphaseHandle())
        m_dynamics.updateSingleAabb(body.body.get());
    UpdateTriggerObjects(body);
    // A moved passenger rides where it was put; a moved carrier takes its passengers along.
    if (body.carrier)
        Recentre(*body.carrier);
    for (BodyState* passenger : body.passengers)
    {
        FollowCarrier(*passenger);
        UpdateTriggerObjects(*passenger);
    }
}

// ---------------------------------------------------------------------------------------------
// Mass and compounds

void Simulation::ApplyMassProperties(BodyState& body)
{
    const Rigidbody& owner = *body.owner;
    btRigidBody& rb = *body.body;
    const bool kinematic = owner.IsKinematic();
    const float mass = kinematic ? 0.0f : std::max(owner.Mass(), MinimumMass);
    btVector3 inertia(0, 0, 0);
    float total = mass;
    if (!kinematic)
    {
        if (body.compound->getNumChildShapes() > 0)
            body.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * mass); // a solid ball of radius 0.5
        // A point mass at r from the centre turns harder about the axes across r.
        const auto offAxis = [](const btVector3& r)
        {
            return btVector3(r.y() * r.y() + r.z() * r.z(), r.x() * r.x() + r.z() * r.z(),
                             r.x() * r.x() + r.y() * r.y());
        };
        // With passengers the centre is shared: the body's own mass sits off it, and each
        // passenger adds its mass where it rides plus its own inertia.
        if (!body.passengers.empty())
            inertia += offAxis(ToBt(body.ownCenter - body.centerOfMass)) * mass;
        for (const BodyState* passenger : body.passengers)
        {
            const float m = std::max(passenger->owner->Mass(), MinimumMass);
            inertia += offAxis(passenger->carriedFrame.getOrigin()) * m + passenger->body->getLocalInertia();
            total += m;
        }
    }
    rb.setMassProps(total, inertia);
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setAngularFactor(btVector3(owner.m_freeze[0] ? 0.0f : 1.0f, owner.m_freeze[1] ? 0.0f : 1.0f,
                                  owner.m_freeze[2] ? 0.0f : 1.0f));
    rb.updateInertiaTensor();
}

void Simulation::RebuildCompound(BodyState& body)
{
    btCompoundShape& compound = *body.compound;
    // Off any child shape first: those may be rebuilt below.
    body.body->setCollisionShape(&compound);
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (ShapeState* shape : body.solids)
    {
        const Vector3 scale = shape->owner->GetTransform().LossyScale();
        if (scale != shape->builtScale)
        {
            shape->builtScale = scale;
            shape->shape = MakeShape(*shape->owner, scale);
            shape->shape->setUserPointer(shape);
        }
    }

    const Rigidbody& owner = *body.owner;
    const Transform& transform = owner.GetTransform();
    if (owner.m_hasCustomCenterOfMass)
        body.centerOfMass = body.ownCenter = owner.m_centerOfMass * transform.LossyScale();
    else
    {
        // The centre of the colliders' bounds, in the object's frame.
        const btTransform objectInverse = ObjectFrame(transform).inverse();
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 high = -low;
        for (ShapeState* shape : body.solids)
        {
            btVector3 min, max;
            shape->shape->getAabb(objectInverse * ColliderFrame(*shape->owner), min, max);
            low.setMin(min);
            high.setMax(max);
        }
        body.centerOfMass = body.solids.empty() ? Vector3(0.0f) : ToVector((low + high) * 0.5f);
        body.ownCenter = body.centerOfMass;
        // Passengers weigh where they ride.
        if (!body.passengers.empty())
        {
            float mass = std::max(owner.Mass(), MinimumMass);
            btVector3 weighted = ToBt(body.ownCenter) * mass;
            for (const BodyState* passenger : body.passengers)
            {
                const float m = std::max(passenger->owner->Mass(), MinimumMass);
                weighted += objectInverse(passenger->body->getCenterOfMassPosition()) * m;
                mass += m;
            }
            body.centerOfMass = ToVector(weighted / mass);
        }
    }

    for (ShapeState* shape : body.solids)
    {
        shape->local = LocalPose(*shape, body);
        shape->version = shape->owner->GetTransform().Version();
        compound.addChildShape(shape->local, shape->shape.get());
    }
    for (ShapeState* shape : body.triggers)
        shape->local = LocalPose(*shape, body);
    // Passengers stay where they are while the frame they ride in may move.
    const btTransform frame = BodyFrame(body);
    for (BodyState* passenger : body.passengers)
        passenger->carriedFrame = frame.inverseTimes(passenger->body->getWorldTransform());
    ApplyMassProperties(body);
    // A body of one shape centred on it collides as that shape: Bullet's compound path costs
    // several times the shape's own test per pair, for the same contacts.
    if (body.solids.size() == 1 && IsIdentity(body.solids.front()->local))
        body.body->setCollisionShape(body.solids.front()->shape.get());

    body.body->setWorldTransform(frame);
    body.body->setInterpolationWorldTransform(frame);
    body.version = transform.Version();
    RefreshProxy(*body.body);
    UpdateTriggerObjects(body);
    if (body.carrier)
    {
        // A passenger that gained a solid collider needs a real weld; otherwise its new
        // frame or mass is taken over.
        JointState* joint = CarryingJoint(body);
        if (!body.solids.empty() && joint)
        {
            DisconnectJoint(*joint);
            ConnectJoint(*joint);
            return;
        }
        Recentre(*body.carrier);
    }
}

void Simulation::Recentre(BodyState& carrier)
{
    btRigidBody& base = *carrier.body;
    const btVector3 oldCentre = base.getCenterOfMassPosition();
    RebuildCompound(carrier);
    // The same motion, told at the new centre.
    base.setLinearVelocity(base.getLinearVelocity() +
                           base.getAngularVelocity().cross(base.getCenterOfMassPosition() - oldCentre));
}

btTransform Simulation::BodyFrame(const BodyState& body)
{
    const WorldPose pose = PoseOf(body.owner->GetTransform());
    return btTransform(ToBt(pose.rotation),
                       ToBt(pose.position + RotateVector(pose.rotation, body.centerOfMass)));
}

void Simulation::FollowCarrier(BodyState& passenger)
{
    const btRigidBody& carrier = *passenger.carrier->body;
    const btTransform pose = Compose(carrier.getWorldTransform(), passenger.carriedFrame);
    btRigidBody& body = *passenger.body;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(
        carrier.getVelocityInLocalPoint(pose.getOrigin() - carrier.getCenterOfMassPosition()));
    body.setAngularVelocity(carrier.getAngularVelocity());
}

btTransform Simulation::LocalPose(const ShapeState& shape, const BodyState& body) const
{
    return BodyFrame(body).inverseTimes(ColliderFrame(*shape.owner));
}

btTransform Simulation::ShapeWorldTransform(const ShapeState& shape)
{
    if (shape.body && shape.body->body)
        return shape.body->body->getWorldTransform() * shape.local;
    return ColliderFrame(*shape.owner);
}

void Simulation::UpdateTriggerObjects(BodyState& body, bool refreshBounds)
{
    for (ShapeState* shape : body.triggers)
    {
        shape->object->setWorldTransform(Compose(body.body->getWorldTransform(), shape->local));
        if (refreshBounds && shape->object->getBroadphaseHandle())
            m_dynamics.updateSingleAabb(shape->object.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Colliders

void Simulation::AddCollider(Collider& collider)
{
    if (collider.m_state)
        return;
    auto state = std::make_unique<ShapeState>();
    ShapeState& shape = *state;
    shape.owner = &collider;
    shape.transform = &collider.GetTransform();
    shape.id = m_nextId++;
    shape.colliderId = collider.InstanceId();
    shape.layer = collider.GetGameObject().Layer();
    shape.isTrigger = collider.IsTrigger();
    shape.builtScale = collider.GetTransform().LossyScale();
    shape.shape = MakeShape(collider, shape.builtScale);
    shape.shape->setUserPointer(&shape);
    shape.version = collider.GetTransform().Version();
    shape.index = m_shapes.size();
    collider.m_state = &shape;
    m_shapes.push_back(std::move(state));
    Attach(shape, BodyFor(collider, nullptr));
}

void Simulation::RemoveCollider(Collider& collider)
{
    ShapeState* shape = collider.m_state;
    if (!shape)
        return;
    DropPairsOf(*shape);
    Detach(*shape);
    collider.m_state = nullptr;
    EraseAt(m_shapes, shape->index);
    FlushDeferredExits();
}

void Simulation::RebuildCollider(Collider& collider)
{
    ShapeState* shape = collider.m_state;
    if (!shape)
        return;
    BodyState* body = shape->body;
    if (shape->isTrigger != collider.IsTrigger())
        DropPairsOf(*shape); // a trigger and a solid report different events
    Detach(*shape);
    shape->isTrigger = collider.IsTrigger();
    shape->builtScale = collider.GetTransform().LossyScale();
    shape->shape = MakeShape(collider, shape->builtScale);
    shape->shape->setUserPointer(shape);
    shape->version = collider.GetTransform().Version();
    Attach(*shape, body);
    FlushDeferredExits();
}

BodyState* Simulation::BodyFor(const Collider& collider, const BodyState* excluded) const
{
    for (const Transform* t = &collider.GetTransform(); t; t = t->Parent())
        if (const Rigidbody* rigidbody = t->GetGameObject().GetComponent<Rigidbody>())
            if (rigidbody->m_state && rigidbody->m_state != excluded)
                return rigidbody->m_state;
    return nullptr;
}

void Simulation::Attach(ShapeState& shape, BodyState* body)
{
    shape.body = body;
    if (body && !shape.isTrigger)
    {
        body->solids.push_back(&shape);
        RebuildCompound(*body);
        return;
    }
    shape.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *shape.object;
    object.setCollisionShape(shape.shape.get());
    object.setUserIndex(ShapeTag);
    object.setUserPointer(&shape);
    int flags = shape.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (body)
    {
        // A trigger rides along with its body, which places it before every step.
        body->triggers.push_back(&shape);
        shape.local = LocalPose(shape, *body);
        object.setWorldTransform(body->body->getWorldTransform() * shape.local);
        object.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        object.setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        object.setWorldTransform(ShapeWorldTransform(shape));
        object.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        // Static bounds are refreshed when the collider moves, not every step.
        object.setActivationState(ISLAND_SLEEPING);
    }
    m_dynamics.addCollisionObject(&object);
}

void Simulation::Detach(ShapeState& shape)
{
    if (shape.object)
    {
        m_dynamics.removeCollisionObject(shape.object.get());
        shape.object.reset();
    }
    BodyState* body = shape.body;
    shape.body = nullptr;
    if (!body)
        return;
    if (shape.isTrigger)
        EraseValue(body->triggers, &shape);
    else
    {
        EraseValue(body->solids, &shape);
        RebuildCompound(*body);
    }
}

void Simulation::ReattachColliders(GameObject& root, const BodyState* excluded)
{
    // The list is borrowed from the simulation (a nested call finds none and makes its own).
    std::vector<Collider*> colliders = std::move(m_colliderScratch);
    colliders.clear();
    root.GetComponentsInChildren(colliders, true);
    for (Collider* collider : colliders)
    {
        ShapeState* shape = collider->m_state;
        if (!shape)
            continue;
        BodyState* wanted = BodyFor(*collider, excluded);
        if (wanted == shape->body)
            continue;
        Detach(*shape);
        Attach(*shape, wanted);
    }
    colliders.clear();
    m_colliderScratch = std::move(colliders);
}

// ---------------------------------------------------------------------------------------------
// Shapes

std::unique_ptr<btCollisionShape> Simulation::MakeShape(const Collider& collider, const Vector3& scale)
{
    const Vector3 s = glm::abs(scale);
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider))
        return std::make_unique<btBoxShape>(ToBt(glm::abs(box->Size()) * s * 0.5f));
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider))
        return std::make_unique<btSphereShape>(std::abs(sphere->Radius()) * std::max({s.x, s.y, s.z}));
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider))
    {
        const int axis = std::clamp(capsule->Direction(), 0, 2);
        const float axisScale = s[axis];
        const float sideScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::abs(capsule->Radius()) * sideScale;
        // Our height includes the caps; Bullet's is the straight part between them.
        const float straight = std::max(0.0f, std::abs(capsule->Height()) * axisScale - 2.0f * radius);
        if (axis == 0)
            return std::make_unique<btCapsuleShapeX>(radius, straight);
        if (axis == 2)
            return std::make_unique<btCapsuleShapeZ>(radius, straight);
        return std::make_unique<btCapsuleShape>(radius, straight);
    }
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider); mesh && !mesh->Points().empty())
    {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vector3& point : mesh->Points())
            hull->addPoint(ToBt(point * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(HullMargin);
        return hull;
    }
    Log::Warning("[Physics] collider '" + collider.GetGameObject().Name() +
                 "' has no shape (an empty point set?); using a small sphere");
    return std::make_unique<btSphereShape>(0.01f);
}

// ---------------------------------------------------------------------------------------------
// Joints

void Simulation::AddJoint(FixedJoint& joint)
{
    if (joint.m_state)
        return;
    auto state = std::make_unique<JointState>();
    state->owner = &joint;
    state->index = m_joints.size();
    joint.m_state = state.get();
    m_joints.push_back(std::move(state));
    ConnectJoint(*joint.m_state);
}

void Simulation::RemoveJoint(FixedJoint& joint)
{
    JointState* state = joint.m_state;
    if (!state)
        return;
    DisconnectJoint(*state);
    joint.m_state = nullptr;
    EraseAt(m_joints, state->index);
}

void Simulation::RebuildJoint(FixedJoint& joint)
{
    if (!joint.m_state)
        return;
    DisconnectJoint(*joint.m_state);
    ConnectJoint(*joint.m_state);
}

void Simulation::SyncJointsOf(const BodyState* body)
{
    for (auto& joint : m_joints)
        if (!joint->IsConnected())
            ConnectJoint(*joint);
}

void Simulation::ConnectJoint(JointState& joint)
{
    if (joint.IsConnected() || joint.broken)
        return;
    const FixedJoint& owner = *joint.owner;
    const Rigidbody* own = owner.GetComponent<Rigidbody>();
    const Rigidbody* connected = owner.m_connected.Get();
    if (!own || !own->m_state)
        return; // waits for its body
    if (owner.m_connected.RawHandle() && (!connected || !connected->m_state))
        return; // the connected body is gone or not simulated: the joint holds nothing
    if (connected == own)
        return;
    // Between bodies that only follow their transforms a weld has nothing to hold; it takes
    // hold when either end becomes dynamic.
    if (own->IsKinematic() && (!connected || connected->IsKinematic()))
        return;
    joint.bodyA = own->m_state;
    joint.bodyB = connected ? connected->m_state : nullptr;
    // A passenger is outside Bullet's world: a second joint on it needs it back in first.
    std::array<JointState*, 2> released{};
    size_t releasedCount = 0;
    for (BodyState* end : {joint.bodyA, joint.bodyB})
        if (end && end->carrier)
            if (JointState* carrying = CarryingJoint(*end))
            {
                DisconnectJoint(*carrying);
                released[releasedCount++] = carrying;
            }
    if (CanCarry(joint))
        Carry(joint);
    else
    {
        btRigidBody& a = *joint.bodyA->body;
        btRigidBody& b = joint.bodyB ? *joint.bodyB->body : btTypedConstraint::getFixedBody();
        // Frames that hold the bodies as they are placed now.
        const btTransform frameInA = btTransform::getIdentity();
        const btTransform frameInB = b.getWorldTransform().inverse() * a.getWorldTransform();
        joint.constraint = std::make_unique<WeldConstraint>(a, b, frameInA, frameInB);
        if (owner.m_breakForce > 0.0f)
            joint.constraint->setBreakingImpulseThreshold(owner.m_breakForce * m_lastStep);
        m_dynamics.addConstraint(joint.constraint.get(), true);
        RefreshProxy(a); // a touching pair stops colliding at once
    }
    for (size_t i = 0; i < releasedCount; ++i)
        ConnectJoint(*released[i]);
}

bool Simulation::CanCarry(const JointState& joint) const
{
    const BodyState* a = joint.bodyA;
    const BodyState* b = joint.bodyB;
    if (!b || joint.owner->m_breakForce > 0.0f || a->owner->IsKinematic() || b->owner->IsKinematic())
        return false;
    // Only a body with nothing to collide with, riding on a body that rides on nothing.
    if (!a->solids.empty() || !a->passengers.empty() || a->carrier || b->carrier)
        return false;
    // A body held by two joints is solved by the constraints.
    return std::none_of(m_joints.begin(), m_joints.end(),
                        [&](const auto& other) {
                            return other.get() != &joint && other->IsConnected() &&
                                   (other->bodyA == a || other->bodyB == a);
                        });
}

void Simulation::Carry(JointState& joint)
{
    BodyState& passenger = *joint.bodyA;
    BodyState& carrier = *joint.bodyB;
    btRigidBody& own = *passenger.body;
    btRigidBody& base = *carrier.body;
    const btVector3 velocity = own.getLinearVelocity();
    // Where game code has put it since the last step.
    const Transform& transform = passenger.owner->GetTransform();
    if (transform.Version() != passenger.version)
    {
        passenger.version = transform.Version();
        own.setWorldTransform(BodyFrame(passenger));
    }
    RemoveFromDynamics(passenger);
    passenger.carrier = &carrier;
    carrier.passengers.push_back(&passenger);
    joint.carried = true;
    Recentre(carrier);
    // The passenger's motion relative to the carrier is shared out, as a weld would share it.
    const btVector3 arm = own.getCenterOfMassPosition() - base.getCenterOfMassPosition();
    base.applyImpulse(
        (velocity - base.getVelocityInLocalPoint(arm)) * std::max(passenger.owner->Mass(), MinimumMass), arm);
    base.activate(true);
    FollowCarrier(passenger);
    HandOverForces(passenger);
    HandOverForces(carrier);
}

void Simulation::PutDown(JointState& joint)
{
    BodyState& passenger = *joint.bodyA;
    BodyState& carrier = *joint.bodyB;
    FollowCarrier(passenger);
    passenger.carrier = nullptr;
    EraseValue(carrier.passengers, &passenger);
    joint.carried = false;
    AddToDynamics(passenger);
    Recentre(carrier);
    HandOverForces(passenger);
    HandOverForces(carrier);
}

JointState* Simulation::CarryingJoint(const BodyState& passenger) const
{
    for (const auto& joint : m_joints)
        if (joint->carried && joint->bodyA == &passenger)
            return joint.get();
    return nullptr;
}

void Simulation::DisconnectJoint(JointState& joint)
{
    if (joint.carried)
        PutDown(joint);
    else if (joint.constraint)
    {
        m_dynamics.removeConstraint(joint.constraint.get());
        joint.constraint.reset();
        if (joint.bodyA)
            RefreshProxy(*joint.bodyA->body);
    }
    else
        return;
    joint.bodyA = nullptr;
    joint.bodyB = nullptr;
}

} // namespace Engine::PhysicsDetail
