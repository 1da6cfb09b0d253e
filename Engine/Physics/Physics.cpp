/*
 * Answers ray and sphere queries against the Bullet world and forwards the static physics calls to
 * the current world's simulation. A ray is normalised, clipped to the bounds of the broadphase and
 * handed to Bullet, whose callbacks filter the candidates twice: first by collision object, then
 * by the collider actually hit. Accepted hits go into memory the caller owns, and a full buffer
 * drops the rest. The plane test is plain arithmetic and needs no world.
 */
#include "Engine/Physics/Physics.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

// Sections: Plane | query filters | ray casts | sphere overlap | Physics (static front)

namespace Engine
{

// Solves dot(normal, origin + t * direction) + distance = 0 for t. With the plane y = 0 facing up,
// origin (0, 5, 0) and direction (0, -2, 0), the direction becomes (0, -1, 0), facing is -1 and
// enter is 5, so enter is in world units whatever the length of the direction. A plane behind the
// ray returns false but leaves the negative distance in enter; an origin exactly on the plane also
// returns false.
bool Plane::Raycast(const Ray& ray, float& enter) const noexcept
{
    const float length = glm::length(ray.direction);
    if (length <= 0.0f)
    {
        enter = 0.0f;
        return false;
    }
    const Vector3 direction = ray.direction / length;
    const float facing = glm::dot(direction, normal);
    // Nearly parallel: dividing by facing would give a huge or infinite distance.
    if (std::abs(facing) < 1e-6f)
    {
        enter = 0.0f;
        return false;
    }
    enter = -(glm::dot(ray.origin, normal) + distance) / facing;
    return enter > 0.0f;
}

namespace PhysicsDetail
{
namespace
{

// Longest ray handed to Bullet: its hit fraction is a float, so a longer ray loses precision.
constexpr float LongestRay = 1e5f;

// The layer and trigger rules of one query, applied first to whole collision objects and then to
// single colliders.
struct QueryFilter
{
    LayerMask mask;
    QueryTriggerInteraction triggers;

    [[nodiscard]] bool Accepts(const ShapeState* shape) const
    {
        return shape && mask.Contains(shape->owner->GetGameObject().Layer()) &&
               (!shape->isTrigger || triggers == QueryTriggerInteraction::Collide);
    }
    // The early test. An object tagged as a shape stands for one collider and can be decided here;
    // a body may hold colliders on different layers, so it passes and Accepts decides on each hit.
    // Objects with another tag are refused.
    [[nodiscard]] bool MayAccept(const btCollisionObject& object) const
    {
        if (object.getUserIndex() == ShapeTag)
            return Accepts(static_cast<const ShapeState*>(object.getUserPointer()));
        return object.getUserIndex() == BodyTag;
    }
};

// Fills a hit from a Bullet ray result; the normal is in world space.
void FillHit(RaycastHit& hit, ShapeState& shape, const btVector3& from, const btVector3& to, float fraction,
             const btVector3& normal, float length)
{
    // The length must be the distance between from and to, since the fraction is relative to that
    // segment: 0.25 of a 40 unit ray gives a distance of 10.
    hit.collider = shape.owner;
    hit.rigidbody = shape.body ? shape.body->owner : nullptr;
    hit.point = ToVector(from.lerp(to, fraction));
    hit.normal = ToVector(normal.normalized());
    hit.distance = fraction * length;
}

class FilteredRayCallback : public btCollisionWorld::RayResultCallback
{
public:
    explicit FilteredRayCallback(const QueryFilter& filter) : m_filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return m_filter.MayAccept(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

protected:
    // The collider hit, or null when the filter refuses it.
    ShapeState* Accept(const btCollisionWorld::LocalRayResult& result) const
    {
        // For a compound, Bullet passes the index of the child hit in m_triangleIndex; without
        // shape info there is no child to name, hence -1.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ShapeState* shape = Simulation::ShapeOf(*result.m_collisionObject, child);
        return m_filter.Accepts(shape) ? shape : nullptr;
    }
    static btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace)
    {
        // Bullet may report the normal in the object's own frame, so it is then turned by the
        // object's rotation.
        return normalInWorldSpace
                   ? result.m_hitNormalLocal
                   : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    }

    QueryFilter m_filter;
};

class NearestRayCallback final : public FilteredRayCallback
{
public:
    using FilteredRayCallback::FilteredRayCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        ShapeState* shape = Accept(result);
        // A refused hit must leave the closest fraction alone, or a filtered collider would hide
        // those behind it. On equal fractions the later hit wins.
        if (!shape || result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        // Bullet reads this fraction to skip whatever lies farther along the ray, so it has to
        // shrink with each accepted hit.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        m_shape = shape;
        m_normal = WorldNormal(result, normalInWorldSpace);
        return m_closestHitFraction;
    }
    ShapeState* m_shape = nullptr;
    btVector3 m_normal{0, 0, 0};
};

class AllRaysCallback final : public FilteredRayCallback
{
public:
    AllRaysCallback(const QueryFilter& filter, std::span<RaycastHit> results, const btVector3& from,
                    const btVector3& to, float length)
        : FilteredRayCallback(filter), m_results(results), m_from(from), m_to(to), m_length(length)
    {
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        ShapeState* shape = Accept(result);
        // Hits are stored as they arrive, so once the buffer is full a later one is dropped even
        // if it is nearer than those kept.
        if (!shape || m_count >= m_results.size())
            return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        FillHit(m_results[m_count++], *shape, m_from, m_to, result.m_hitFraction,
                WorldNormal(result, normalInWorldSpace), m_length);
        return m_closestHitFraction; // stays 1: every hit along the whole ray
    }
    size_t m_count = 0;

private:
    std::span<RaycastHit> m_results;
    btVector3 m_from;
    btVector3 m_to;
    float m_length;
};

// Collects the distinct colliders touching a probe object. It refers to the probe and the result
// buffer without owning them, so both must outlive the contact test.
class SphereOverlapCallback final : public btCollisionWorld::ContactResultCallback
{
public:
    SphereOverlapCallback(const QueryFilter& filter, const btCollisionObject& probe,
                          std::span<Collider*> results)
        : m_filter(filter), m_probe(probe), m_results(results)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return m_filter.MayAccept(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override
    {
        // A positive distance is a gap, not an overlap; exact touching counts.
        if (point.getDistance() > 0.0f)
            return 0;
        // Bullet may pass the probe on either side, so the other object, and the index that
        // belongs to it, are picked by comparing addresses.
        const bool probeFirst = wrap0->getCollisionObject() == &m_probe;
        const btCollisionObjectWrapper* wrap = probeFirst ? wrap1 : wrap0;
        // A compound's child arrives with its own shape, which names its collider.
        auto* shape = static_cast<ShapeState*>(wrap->getCollisionShape()->getUserPointer());
        if (!shape)
            shape = Simulation::ShapeOf(*wrap->getCollisionObject(), probeFirst ? index1 : index0);
        if (!m_filter.Accepts(shape) || m_count >= m_results.size())
            return 0;
        // One pair of shapes can yield several contact points, so the entries written so far are
        // searched to list a collider once.
        const auto written = m_results.first(m_count);
        if (std::find(written.begin(), written.end(), shape->owner) == written.end())
            m_results[m_count++] = shape->owner;
        return 0;
    }
    size_t m_count = 0;

private:
    QueryFilter m_filter;
    const btCollisionObject& m_probe;
    std::span<Collider*> m_results;
};

} // namespace

// How far a ray can meet anything: the ray is clipped to the bounds of every object.
static float ReachOf(const btBroadphaseInterface& broadphase, const Vector3& origin, const Vector3& direction,
                     float maxDistance)
{
    // Narrows the interval [enter, exit] axis by axis. With bounds from -10 to 10 on x, a ray from
    // x = -20 along +x enters at 10 and leaves at 30, giving 30.01. A result of -1 means the ray
    // misses the bounds.
    btVector3 low, high;
    broadphase.getBroadphaseAabb(low, high);
    float enter = 0.0f;
    float exit = std::min(maxDistance, LongestRay);
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis];
        const float d = direction[axis];
        // Parallel to this pair of faces: the ray is either between them all along or never, and
        // the division below must not run.
        if (std::abs(d) < 1e-12f)
        {
            if (o < low[axis] || o > high[axis])
                return -1.0f;
            continue;
        }
        float t0 = (low[axis] - o) / d;
        float t1 = (high[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    // Since enter starts at 0, bounds wholly behind the origin end with exit below enter and count
    // as a miss. The small extra length keeps a surface lying on the edge of the bounds within the
    // ray.
    return exit >= enter ? exit + 0.01f : -1.0f;
}

bool Simulation::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers)
{
    const float length = glm::length(ray.direction);
    // Written as a negated comparison so that a NaN distance is refused too.
    if (length <= 0.0f || !(maxDistance > 0.0f))
        return false;
    const Vector3 direction = ray.direction / length;
    // ReachOf adds its margin even when maxDistance was the limit: 5 comes back as 5.01, and the
    // outer min restores 5.
    const float reach = std::min(ReachOf(m_broadphase, ray.origin, direction, maxDistance), maxDistance);
    if (reach <= 0.0f)
        return false;
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + direction * reach);
    NearestRayCallback callback(QueryFilter{mask, triggers});
    m_dynamics.rayTest(from, to, callback);
    if (!callback.m_shape)
        return false;
    // The fraction refers to the clipped ray, so reach is passed here and not maxDistance. On the
    // false returns above, hit is left untouched.
    FillHit(hit, *callback.m_shape, from, to, callback.m_closestHitFraction, callback.m_normal, reach);
    return true;
}

int Simulation::RaycastAll(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers)
{
    const float length = glm::length(ray.direction);
    if (results.empty() || length <= 0.0f || !(maxDistance > 0.0f))
        return 0;
    const Vector3 direction = ray.direction / length;
    const float reach = std::min(ReachOf(m_broadphase, ray.origin, direction, maxDistance), maxDistance);
    if (reach <= 0.0f)
        return 0;
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + direction * reach);
    // The callback writes straight into the caller's span and needs the same clipped reach to turn
    // fractions into distances.
    AllRaysCallback callback(QueryFilter{mask, triggers}, results, from, to, reach);
    m_dynamics.rayTest(from, to, callback);
    return static_cast<int>(callback.m_count);
}

int Simulation::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                              LayerMask mask, QueryTriggerInteraction triggers)
{
    // A radius of 0 is allowed and tests a point; negative and NaN radii find nothing.
    if (results.empty() || !(radius >= 0.0f))
        return 0;
    btSphereShape sphere(radius);
    // The probe is never added to the world, so it can live on the stack with its shape and needs
    // no removal afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    SphereOverlapCallback callback(QueryFilter{mask, triggers}, probe, results);
    m_dynamics.contactTest(&probe, callback);
    return static_cast<int>(callback.m_count);
}

} // namespace PhysicsDetail

// ---------------------------------------------------------------------------------------------
// Physics

namespace
{
PhysicsDetail::Simulation& CurrentSimulation()
{
    // Looked up on every call, so the static functions follow whichever world is current.
    return World::Current().GetSystem<PhysicsWorld>().Detail();
}
} // namespace

Vector3 Physics::Gravity()
{
    return CurrentSimulation().Gravity();
}

void Physics::SetGravity(const Vector3& gravity)
{
    CurrentSimulation().SetGravity(gravity);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers)
{
    return CurrentSimulation().Raycast(ray, hit, maxDistance, mask, triggers);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction triggers)
{
    return CurrentSimulation().RaycastAll(ray, results, maxDistance, mask, triggers);
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                   LayerMask mask, QueryTriggerInteraction triggers)
{
    return CurrentSimulation().OverlapSphere(center, radius, results, mask, triggers);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    CurrentSimulation().SetIgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b)
{
    // The pair is looked up by instance id, not by address.
    return CurrentSimulation().IsIgnored(a.InstanceId(), b.InstanceId());
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    CurrentSimulation().SetIgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB)
{
    // Negated because the simulation answers whether the layers collide, while this asks whether
    // they are ignored.
    return !CurrentSimulation().LayersCollide(layerA, layerB);
}

} // namespace Engine
