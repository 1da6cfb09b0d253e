#include "Engine/Physics/PhysicsWorld.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/FixedJoint.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

// Sections: Bullet hooks | Simulation lifetime | one step | filtering | PhysicsWorld

namespace Engine
{
namespace PhysicsDetail
{
namespace
{

// Bullet's compound child-pair hooks are global functions; there is one world at a time.
Simulation* g_simulation = nullptr;

bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b)
{
    const auto* sa = static_cast<const ShapeState*>(a->getUserPointer());
    const auto* sb = static_cast<const ShapeState*>(b->getUserPointer());
    return !g_simulation || !sa || !sb || g_simulation->ShapePairAllowed(*sa, *sb);
}

class OverlapFilter final : public btOverlapFilterCallback
{
public:
    explicit OverlapFilter(const Simulation& simulation) : m_simulation(simulation) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        return m_simulation.ObjectPairAllowed(*a, *b);
    }

private:
    const Simulation& m_simulation;
};

// A component's transform through its object, inlined here (Component::GetTransform is not):
// the step asks it for every body and collider.
[[nodiscard]] Transform& TransformOf(const Component& component) noexcept
{
    return component.GetGameObject().GetTransform();
}

// A passenger under its carrier's object needs no write of its own: the carrier's moves it.
[[nodiscard]] bool RidesInItsCarriersHierarchy(const BodyState& body) noexcept
{
    if (!body.carrier)
        return false;
    const Transform* carrier = &TransformOf(*body.carrier->owner);
    for (const Transform* t = TransformOf(*body.owner).Parent(); t; t = t->Parent())
        if (t == carrier)
            return true;
    return false;
}

// Whether the step writes the body's pose out: a kinematic body follows its transform, and a
// passenger under its carrier's object is moved by the carrier's write.
[[nodiscard]] bool IsWrittenOut(const BodyState& body) noexcept
{
    return !body.owner->IsKinematic() && !RidesInItsCarriersHierarchy(body);
}

[[nodiscard]] bool IsSimulated(const BodyState* body) noexcept
{
    return body && !body->owner->IsKinematic();
}

// Equal up to float noise: moving a body recomputes its children's poses with rounding.
[[nodiscard]] bool SamePose(const btTransform& a, const btTransform& b) noexcept
{
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-6f;
}

[[nodiscard]] bool IsTriggerObject(const btCollisionObject& object) noexcept
{
    return object.getUserIndex() == ShapeTag &&
           (object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

[[nodiscard]] bool HasClosedFormOverlap(const btCollisionShape& shape) noexcept
{
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

// Whether `point` lies in the box (its surface included).
[[nodiscard]] bool PointInBox(const btVector3& point, const btTransform& box, const btVector3& half) noexcept
{
    const btVector3 local = box.invXform(point);
    return btFabs(local.x()) <= half.x() && btFabs(local.y()) <= half.y() && btFabs(local.z()) <= half.z();
}

// Separating axis test of two oriented boxes; touching counts as overlapping.
[[nodiscard]] bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb,
                                const btVector3& hb) noexcept
{
    // A box whose centre is inside the other overlaps it: the usual case of a pair that stays
    // (a hull in a zone, a zone around a hull), answered without the fifteen axes.
    if (PointInBox(tb.getOrigin(), ta, ha) || PointInBox(ta.getOrigin(), tb, hb))
        return true;
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    btScalar r[3][3];
    btScalar absR[3][3];
    btScalar t[3];
    // Padded so that nearly parallel edges do not make a zero cross product separate.
    constexpr btScalar pad = 1e-6f;
    // The loops are unrolled: the fifteen axes then index their arrays directly (no % 3).
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
    {
        const btVector3 ai = ra.getColumn(i);
        t[i] = ai.dot(d);
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = ai.dot(rb.getColumn(j));
            absR[i][j] = btFabs(r[i][j]) + pad;
        }
    }
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        if (btFabs(t[i]) > ha[i] + hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2])
            return false;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
    {
        const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (btFabs(tj) > hb[j] + ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j])
            return false;
    }
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const btScalar distance = btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const btScalar reach =
                ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j] + hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            if (distance > reach)
                return false;
        }
    }
    return true;
}

[[nodiscard]] bool SphereBoxOverlap(const btVector3& centre, btScalar radius, const btTransform& box,
                                    const btVector3& half) noexcept
{
    const btVector3 local = box.invXform(centre);
    btVector3 nearest = local;
    for (int i = 0; i < 3; ++i)
        nearest[i] = btClamped(local[i], -half[i], half[i]);
    return (local - nearest).length2() <= radius * radius;
}

// Bullet's getHalfExtentsWithMargin, asking for the margin once instead of once a lane.
[[nodiscard]] btVector3 HalfExtents(const btCollisionShape& box) noexcept
{
    const btScalar margin = box.getMargin();
    return static_cast<const btBoxShape&>(box).getHalfExtentsWithoutMargin() +
           btVector3(margin, margin, margin);
}

[[nodiscard]] bool ShapesOverlap(const btCollisionObjectWrapper& a,
                                 const btCollisionObjectWrapper& b) noexcept
{
    const btCollisionShape& sa = *a.getCollisionShape();
    const btCollisionShape& sb = *b.getCollisionShape();
    const btTransform& ta = a.getWorldTransform();
    const btTransform& tb = b.getWorldTransform();
    const bool boxA = sa.getShapeType() == BOX_SHAPE_PROXYTYPE;
    const bool boxB = sb.getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (boxA && boxB)
        return BoxesOverlap(ta, HalfExtents(sa), tb, HalfExtents(sb));
    if (boxA)
        return SphereBoxOverlap(tb.getOrigin(), static_cast<const btSphereShape&>(sb).getRadius(), ta,
                                HalfExtents(sa));
    if (boxB)
        return SphereBoxOverlap(ta.getOrigin(), static_cast<const btSphereShape&>(sa).getRadius(), tb,
                                HalfExtents(sb));
    const btScalar reach =
        static_cast<const btSphereShape&>(sa).getRadius() + static_cast<const btSphereShape&>(sb).getRadius();
    return (ta.getOrigin() - tb.getOrigin()).length2() <= reach * reach;
}

// One touching point while the shapes overlap, none otherwise: what contacts read of a trigger.
class TriggerOverlapAlgorithm final : public btActivatingCollisionAlgorithm
{
public:
    TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                            const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(info, a, b)
    {
        if (m_dispatcher->needsCollision(a->getCollisionObject(), b->getCollisionObject()))
            m_manifold = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    }
    ~TriggerOverlapAlgorithm() override
    {
        if (m_manifold)
            m_dispatcher->releaseManifold(m_manifold);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult* result) override
    {
        if (!m_manifold)
            return;
        result->setPersistentManifold(m_manifold);
        // The point only says that the pair overlaps: it is kept while it does.
        if (!ShapesOverlap(*a, *b))
            m_manifold->clearManifold();
        else if (m_manifold->getNumContacts() == 0)
        {
            const btVector3 middle =
                (a->getWorldTransform().getOrigin() + b->getWorldTransform().getOrigin()) * 0.5f;
            result->addContactPoint(btVector3(0, 1, 0), middle, 0.0f);
        }
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_manifold)
            manifolds.push_back(m_manifold);
    }

private:
    btPersistentManifold* m_manifold = nullptr;
};

// The dispatcher's pool holds blocks the size of its largest algorithm.
static_assert(sizeof(TriggerOverlapAlgorithm) <= sizeof(btCompoundCollisionAlgorithm));

// Bullet's setter works out the weight again; most steps ask for the gravity already set.
void SetBodyGravity(btRigidBody& body, const btVector3& gravity)
{
    if (body.getGravity() != gravity)
        body.setGravity(gravity);
}

// True when `pose` is still what `known` holds; notes it otherwise.
[[nodiscard]] bool Unmoved(const btTransform& pose, btTransform& known, bool& isKnown) noexcept
{
    if (isKnown && SameLanes(pose, known))
        return true;
    known = pose;
    isKnown = true;
    return false;
}

} // namespace

void DynamicsWorld::updateAabbs()
{
    for (int i = 0; i < m_collisionObjects.size(); ++i)
    {
        btCollisionObject* object = m_collisionObjects[i];
        if (!object->isActive())
            continue;
        if (object->getUserIndex() == BodyTag)
        {
            auto* body = static_cast<BodyState*>(object->getUserPointer());
            if (body->solids.empty())
                continue;
            // A simulated body moves every step, and its bounds also cover where it came from.
            if (object->isKinematicObject() &&
                Unmoved(object->getWorldTransform(), body->boundsPose, body->boundsKnown))
                continue;
        }
        else if (object->getUserIndex() == ShapeTag)
        {
            auto* shape = static_cast<ShapeState*>(object->getUserPointer());
            if (Unmoved(object->getWorldTransform(), shape->boundsPose, shape->boundsKnown))
                continue;
        }
        RefreshBounds(*this, *object);
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep)
{
    if (timeStep == 0.0f)
        return;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
            continue;
        if (SameLanes(body->getWorldTransform(), body->getInterpolationWorldTransform()))
        {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
        else if (!body->getMotionState())
        {
            btVector3 linear;
            btVector3 angular;
            KinematicVelocity(body->getInterpolationWorldTransform(), body->getWorldTransform(), timeStep,
                              linear, angular);
            body->setLinearVelocity(linear);
            body->setAngularVelocity(angular);
            body->setInterpolationLinearVelocity(linear);
            body->setInterpolationAngularVelocity(angular);
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        else
            body->saveKinematicState(timeStep);
    }
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep)
{
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject())
            continue;
        // The engine never turns on Bullet's additional damping; a body given damping of its
        // own still takes it.
        if (body->getLinearDamping() != 0.0f || body->getAngularDamping() != 0.0f)
            body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::updateActivationState(btScalar timeStep)
{
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getActivationState() != DISABLE_DEACTIVATION)
        {
            btDiscreteDynamicsWorld::updateActivationState(timeStep);
            return;
        }
}

void DynamicsWorld::applyGravity()
{
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive() && !body->getGravity().isZero())
            body->applyGravity();
    }
}

btCollisionAlgorithm* TriggerDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0Wrap,
                                                       const btCollisionObjectWrapper* body1Wrap,
                                                       btPersistentManifold* sharedManifold,
                                                       ebtDispatcherQueryType queryType)
{
    if (queryType == BT_CONTACT_POINT_ALGORITHMS &&
        (IsTriggerObject(*body0Wrap->getCollisionObject()) ||
         IsTriggerObject(*body1Wrap->getCollisionObject())) &&
        HasClosedFormOverlap(*body0Wrap->getCollisionShape()) &&
        HasClosedFormOverlap(*body1Wrap->getCollisionShape()))
    {
        btCollisionAlgorithmConstructionInfo info;
        info.m_dispatcher1 = this;
        void* memory = allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
        return new (memory) TriggerOverlapAlgorithm(info, body0Wrap, body1Wrap);
    }
    return btCollisionDispatcher::findAlgorithm(body0Wrap, body1Wrap, sharedManifold, queryType);
}

// ---------------------------------------------------------------------------------------------
// Simulation lifetime

Simulation::Simulation(World& world)
    : m_world(world), m_dispatcher(&m_configuration),
      m_dynamics(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
{
    // Room for a crowded match from the start: a steady step never grows these lists.
    m_bodies.reserve(1024);
    m_shapes.reserve(2048);
    m_joints.reserve(512);
    m_touches.reserve(1024);
    m_pairs.reserve(1024);
    m_nextPairs.reserve(1024);
    m_exits.reserve(1024); // a step may part every pair
    m_events.reserve(512);
    m_points.reserve(2048);
    m_deferredExits.reserve(64);
    m_nestedScratch.reserve(256);
    m_colliderScratch.reserve(256);
    m_collision.contacts.reserve(64);
    m_layerCollides.fill(0xFFFFFFFFu);
    m_filter = std::make_unique<OverlapFilter>(*this);
    m_dynamics.getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_dynamics.setGravity(ToBt(m_gravity));
    // Static colliders update their bounds when they move; nothing else needs a refresh.
    m_dynamics.setForceUpdateAllAabbs(false);
    m_dynamics.getSolverInfo().m_numIterations = SolverIterations;
    g_simulation = this;
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

Simulation::~Simulation()
{
    while (!m_joints.empty())
        RemoveJoint(*m_joints.back()->owner);
    while (!m_shapes.empty())
        RemoveCollider(*m_shapes.back()->owner);
    while (!m_bodies.empty())
        RemoveBody(*m_bodies.back()->owner);
    if (g_simulation == this)
    {
        g_simulation = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

void Simulation::SetGravity(const Vector3& gravity)
{
    m_gravity = gravity;
    m_dynamics.setGravity(ToBt(gravity));
}

int Simulation::JointCount() const noexcept
{
    return static_cast<int>(
        std::count_if(m_joints.begin(), m_joints.end(), [](const auto& j) { return j->IsConnected(); }));
}

// ---------------------------------------------------------------------------------------------
// One step

void Simulation::Step(float dt)
{
    if (dt <= 0.0f)
        return;
    m_lastStep = dt;
    FlushDeferredExits();
    PushTransforms();
    m_dynamics.stepSimulation(dt, 1, dt);
    ApplyDrag(dt);
    PullTransforms();
    BreakJoints();
    CollectTouches();
    MergeTouches();
    DeliverEvents();
}

void Simulation::PushTransforms()
{
    // Layers change rarely: they are read again only after some object's changed.
    if (m_layersSeen != GameObject::LayerChanges())
    {
        m_layersSeen = GameObject::LayerChanges();
        for (auto& shape : m_shapes)
        {
            const int layer = shape->owner->GetGameObject().Layer();
            if (layer != shape->layer)
            {
                shape->layer = layer;
                RefreshProxy(shape->object ? *shape->object : *shape->body->body);
            }
        }
    }
    for (auto& shape : m_shapes)
        if (!shape->body)
            PushStatic(*shape);
    // Passengers last: they are placed from their carriers' poses.
    for (auto& body : m_bodies)
        if (!body->carrier)
            PushBody(*body);
    for (auto& body : m_bodies)
        if (body->carrier)
            PushBody(*body);
}

void Simulation::PushStatic(ShapeState& shape)
{
    const Transform& transform = *shape.transform;
    if (transform.Version() == shape.version)
        return;
    shape.version = transform.Version();
    if (transform.LossyScale() != shape.builtScale)
    {
        RebuildCollider(*shape.owner);
        return;
    }
    shape.object->setWorldTransform(ShapeWorldTransform(shape));
    m_dynamics.updateSingleAabb(shape.object.get());
}

void Simulation::PushBody(BodyState& body)
{
    Rigidbody& owner = *body.owner;
    // This step's summed forces reach Bullet before anything of the step adds its own.
    FlushForces(body);
    // Colliders that game code moved relative to the body reshape the compound.
    bool reshaped = false;
    for (ShapeState* shape : body.solids)
        if (shape->transform->Version() != shape->version)
            reshaped |= Reshapes(*shape, body);
    if (reshaped)
        RebuildCompound(body);

    const Transform& transform = TransformOf(owner);
    const bool pushed = transform.Version() != body.version;
    if (pushed)
        PushMoved(body);
    else if (body.carrier)
        FollowCarrier(body);
    for (ShapeState* shape : body.triggers)
        shape->version = shape->transform->Version();
    const btVector3 none(0, 0, 0);
    if (owner.IsKinematic())
        SetBodyGravity(*body.body, none);
    else if (body.passengers.empty())
        SetBodyGravity(*body.body, owner.UseGravity() ? ToBt(m_gravity) : none);
    else
        ApplyCarriedGravity(body);
    body.previousVelocity = body.body->getLinearVelocity();
    body.previousAngularVelocity = body.body->getAngularVelocity();
    // A kinematic body moves only when pushed; its triggers are where they were put then.
    if (!body.triggers.empty() && (pushed || !owner.IsKinematic()))
        UpdateTriggerObjects(body, false);
}

// The rare paths of PushBody, out of line so that the usual one stays short.

bool Simulation::Reshapes(ShapeState& shape, const BodyState& body) const
{
    const Transform& transform = *shape.transform;
    shape.version = transform.Version();
    if (transform.LossyScale() != shape.builtScale)
        return true;
    // A collider on the body's own object moves with it: only its scale can change.
    return &transform != &TransformOf(*body.owner) && !SamePose(LocalPose(shape, body), shape.local);
}

void Simulation::PushMoved(BodyState& body)
{
    const Rigidbody& owner = *body.owner;
    body.version = TransformOf(owner).Version();
    const btTransform frame = BodyFrame(body);
    body.body->setWorldTransform(frame);
    // A kinematic body keeps its previous pose so that Bullet derives its velocity.
    if (!owner.IsKinematic())
        body.body->setInterpolationWorldTransform(frame);
    body.body->activate(true);
    // Game code moved a passenger: it rides on from there, and its weight with it.
    if (body.carrier)
        Recentre(*body.carrier);
}

void Simulation::ApplyCarriedGravity(BodyState& body)
{
    // Each part that uses gravity falls from where it is, not from the shared centre.
    const Rigidbody& owner = *body.owner;
    SetBodyGravity(*body.body, btVector3(0, 0, 0));
    const btVector3 centre = body.body->getCenterOfMassPosition();
    if (owner.UseGravity())
        body.body->applyForce(ToBt(m_gravity) * owner.Mass(), OwnCenterPosition(body) - centre);
    for (const BodyState* passenger : body.passengers)
        if (passenger->owner->UseGravity())
            body.body->applyForce(ToBt(m_gravity) * passenger->owner->Mass(),
                                  passenger->body->getCenterOfMassPosition() - centre);
}

void Simulation::ApplyDrag(float dt)
{
    for (auto& body : m_bodies)
    {
        const Rigidbody& owner = *body->owner;
        if (owner.IsKinematic() || body->carrier)
            continue;
        float drag = owner.Drag();
        float angularDrag = owner.AngularDrag();
        if (!body->passengers.empty())
        {
            // Each part slows by its own drag: the whole by their mass-weighted mean.
            float mass = owner.Mass();
            drag *= mass;
            angularDrag *= mass;
            for (const BodyState* passenger : body->passengers)
            {
                const float m = passenger->owner->Mass();
                drag += passenger->owner->Drag() * m;
                angularDrag += passenger->owner->AngularDrag() * m;
                mass += m;
            }
            drag /= mass;
            angularDrag /= mass;
        }
        const float linear = std::max(0.0f, 1.0f - drag * dt);
        const float angular = std::max(0.0f, 1.0f - angularDrag * dt);
        body->body->setLinearVelocity(body->body->getLinearVelocity() * linear);
        body->body->setAngularVelocity(body->body->getAngularVelocity() * angular);
    }
}

void Simulation::PullTransforms()
{
    // Every body's pose out, a passenger's once it follows its (slowed) carrier; a body nested
    // under another was then moved again by its ancestor's write whenever that came later in
    // the list. A root body's colliders move with it alone: their versions are noted at once.
    m_nestedScratch.clear();
    for (auto& body : m_bodies)
    {
        if (body->carrier)
            FollowCarrier(*body);
        Transform& transform = TransformOf(*body->owner);
        if (IsWrittenOut(*body))
            WritePose(*body, transform);
        if (transform.Parent())
            m_nestedScratch.push_back(body.get());
        else
            for (ShapeState* shape : body->solids)
                shape->version = shape->transform->Version();
    }
    // A few passes over the nested ones settle every level (parents need not come first).
    for (int pass = 1; pass < 8 && !m_nestedScratch.empty(); ++pass)
    {
        bool wrote = false;
        for (BodyState* body : m_nestedScratch)
        {
            Transform& transform = TransformOf(*body->owner);
            if (!IsWrittenOut(*body) || transform.Version() == body->version)
                continue;
            WritePose(*body, transform);
            wrote = true;
        }
        if (!wrote)
            break;
    }
    for (BodyState* body : m_nestedScratch)
    {
        // Moved by its carrier's write, to where the carrier holds it.
        if (body->carrier && RidesInItsCarriersHierarchy(*body))
            body->version = TransformOf(*body->owner).Version();
        for (ShapeState* shape : body->solids)
            shape->version = shape->transform->Version();
    }
}

void Simulation::WritePose(BodyState& body, Transform& transform)
{
    const btTransform& world = body.body->getWorldTransform();
    const Quaternion rotation = ToQuaternion(world.getRotation());
    // Most bodies have their centre of mass at their origin: no turn to work out (and the
    // same bits, as subtracting a zero vector changes nothing).
    const Vector3 origin = ToVector(world.getOrigin());
    transform.SetPositionAndRotation(
        body.centerOfMass == Vector3(0.0f) ? origin : origin - RotateVector(rotation, body.centerOfMass),
        rotation);
    body.version = transform.Version();
}

void Simulation::BreakJoints()
{
    for (size_t i = 0; i < m_joints.size(); ++i)
    {
        JointState& joint = *m_joints[i];
        if (!joint.constraint || joint.constraint->isEnabled())
            continue;
        DisconnectJoint(joint);
        joint.broken = true;
        m_world.Destroy(*joint.owner);
    }
}

// ---------------------------------------------------------------------------------------------
// Filtering

Simulation::Endpoint Simulation::Resolve(const btCollisionObject& object) noexcept
{
    if (object.getUserIndex() == BodyTag)
        return {static_cast<BodyState*>(object.getUserPointer()), nullptr};
    if (object.getUserIndex() == ShapeTag)
    {
        auto* shape = static_cast<ShapeState*>(object.getUserPointer());
        return {shape->body, shape};
    }
    return {};
}

ShapeState* Simulation::ShapeOf(const btCollisionObject& object, int childIndex) noexcept
{
    if (object.getUserIndex() == ShapeTag)
        return static_cast<ShapeState*>(object.getUserPointer());
    if (object.getUserIndex() != BodyTag)
        return nullptr;
    const auto* body = static_cast<const BodyState*>(object.getUserPointer());
    const int count = body->compound->getNumChildShapes();
    if (childIndex < 0 || childIndex >= count)
        childIndex = count == 1 ? 0 : -1;
    return childIndex < 0
               ? nullptr
               : static_cast<ShapeState*>(body->compound->getChildShape(childIndex)->getUserPointer());
}

bool Simulation::LayersCollide(int layerA, int layerB) const noexcept
{
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32)
        return true;
    return (m_layerCollides[static_cast<size_t>(layerA)] & (1u << layerB)) != 0;
}

bool Simulation::IsIgnored(uint64_t colliderA, uint64_t colliderB) const
{
    if (m_ignoredPairs.empty())
        return false;
    return m_ignoredPairs.count({std::min(colliderA, colliderB), std::max(colliderA, colliderB)}) != 0;
}

bool Simulation::ShapePairAllowed(const ShapeState& a, const ShapeState& b) const
{
    return LayersCollide(a.layer, b.layer) && !IsIgnored(a.colliderId, b.colliderId);
}

bool Simulation::ObjectPairAllowed(const btCollisionObject& a, const btCollisionObject& b) const
{
    const Endpoint ea = Resolve(a);
    const Endpoint eb = Resolve(b);
    if (!ea.body && !ea.shape)
        return true; // not one of ours (a query probe)
    if (!eb.body && !eb.shape)
        return true;
    if (ea.body && ea.body == eb.body)
        return false;
    if ((ea.body && !ea.body->owner->DetectCollisions()) || (eb.body && !eb.body->owner->DetectCollisions()))
        return false;
    const bool triggerA = ea.shape && ea.shape->isTrigger;
    const bool triggerB = eb.shape && eb.shape->isTrigger;
    if (triggerA && triggerB)
        return false;
    if (triggerA || triggerB)
    {
        if (!ea.body && !eb.body)
            return false;
    }
    else if (!IsSimulated(ea.body) && !IsSimulated(eb.body))
        return false;
    // Bodies held by a joint do not collide with each other.
    if (ea.body && eb.body && (ea.body->carrier == eb.body || eb.body->carrier == ea.body))
        return false;
    const btCollisionObject* bodyA = ea.body ? ea.body->body.get() : &a;
    const btCollisionObject* bodyB = eb.body ? eb.body->body.get() : &b;
    if (!bodyA->checkCollideWith(bodyB) || !bodyB->checkCollideWith(bodyA))
        return false;

    const std::span<ShapeState* const> shapesA =
        ea.shape ? std::span<ShapeState* const>(&ea.shape, 1) : std::span<ShapeState* const>(ea.body->solids);
    const std::span<ShapeState* const> shapesB =
        eb.shape ? std::span<ShapeState* const>(&eb.shape, 1) : std::span<ShapeState* const>(eb.body->solids);
    for (const ShapeState* sa : shapesA)
        for (const ShapeState* sb : shapesB)
            if (ShapePairAllowed(*sa, *sb))
                return true;
    return false;
}

void Simulation::SetIgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    const std::pair<uint64_t, uint64_t> key{std::min(a.InstanceId(), b.InstanceId()),
                                            std::max(a.InstanceId(), b.InstanceId())};
    const bool changed = ignore ? m_ignoredPairs.insert(key).second : m_ignoredPairs.erase(key) != 0;
    if (!changed)
        return;
    // Pairs that already touch are found again by the broadphase under the new rule.
    if (ShapeState* shape = a.State())
        RefreshProxy(shape->object ? *shape->object : *shape->body->body);
}

void Simulation::ForgetCollider(uint64_t colliderId)
{
    for (auto it = m_ignoredPairs.begin(); it != m_ignoredPairs.end();)
        it = it->first == colliderId || it->second == colliderId ? m_ignoredPairs.erase(it) : std::next(it);
}

void Simulation::SetIgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32)
        return;
    const bool before = LayersCollide(layerA, layerB);
    auto set = [&](int row, int column)
    {
        uint32_t& bits = m_layerCollides[static_cast<size_t>(row)];
        bits = ignore ? bits & ~(1u << column) : bits | (1u << column);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    if (before == LayersCollide(layerA, layerB))
        return;
    for (auto& shape : m_shapes)
        if (shape->layer == layerA || shape->layer == layerB)
            RefreshProxy(shape->object ? *shape->object : *shape->body->body);
}

void Simulation::RefreshProxy(btCollisionObject& object)
{
    if (object.getBroadphaseHandle())
        m_dynamics.refreshBroadphaseProxy(&object);
}

} // namespace PhysicsDetail

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : m_simulation(std::make_unique<PhysicsDetail::Simulation>(world)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt)
{
    m_simulation->Step(dt);
}

Vector3 PhysicsWorld::Gravity() const noexcept
{
    return m_simulation->Gravity();
}

void PhysicsWorld::SetGravity(const Vector3& gravity)
{
    m_simulation->SetGravity(gravity);
}

int PhysicsWorld::BodyCount() const noexcept
{
    return m_simulation->BodyCount();
}

int PhysicsWorld::ColliderCount() const noexcept
{
    return m_simulation->ShapeCount();
}

int PhysicsWorld::JointCount() const noexcept
{
    return m_simulation->JointCount();
}

int PhysicsWorld::TouchingPairCount() const noexcept
{
    return m_simulation->TouchingPairCount();
}

} // namespace Engine
