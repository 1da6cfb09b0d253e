#pragma once
// Bullet's side of the physics system. Private to Engine/Physics: no public header includes
// this file, so no Bullet type is visible to game code.
//
// Sections: conversions | poses | states of bodies, shapes and joints | contact records | Simulation

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Physics/BulletMemory.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/SolverRows.h"
#include "Engine/Physics/SweepBroadphase.h"
#include "Engine/Physics/WeldConstraint.h"

#include <btBulletDynamicsCommon.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace Engine
{

class World;
class GameObject;
class Transform;
class Rigidbody;
class Collider;
class FixedJoint;

namespace PhysicsDetail
{

// ---- Conversions

[[nodiscard]] inline btVector3 ToBt(const Vector3& v) noexcept
{
    return {v.x, v.y, v.z};
}
[[nodiscard]] inline Vector3 ToVector(const btVector3& v) noexcept
{
    return {v.x(), v.y(), v.z()};
}
[[nodiscard]] inline btQuaternion ToBt(const Quaternion& q) noexcept
{
    return {q.x, q.y, q.z, q.w};
}
[[nodiscard]] inline Quaternion ToQuaternion(const btQuaternion& q) noexcept
{
    return {q.w(), q.x(), q.y(), q.z()};
}

// ---- Poses

// A transform's world pose, with the very operations (and order) of Transform's recursive
// Position and Rotation, so the results are the same bits.
struct WorldPose
{
    Vector3 position;
    Quaternion rotation;
};
// Passes of the contact and joint solver per step. Bullet's default of 10 is tuned for stacks
// of boxes; floating ships and welded fittings settle with fewer. (Benchmarks set bare Bullet
// up the same way.)
inline constexpr int SolverIterations = 6;
[[nodiscard]] WorldPose PoseOf(const Transform& transform) noexcept;

// `a * b` as this Bullet build works it out (scalar: each element the same sum of the same
// products in the same order, so the same bits), four lanes at a time. Triggers and
// passengers are placed by such a product every step.
[[nodiscard]] inline btTransform Compose(const btTransform& a, const btTransform& b) noexcept
{
#if defined(__SSE2__) && !defined(BT_USE_SSE_IN_API)
    static_assert(sizeof(btScalar) == sizeof(float) && sizeof(btVector3) == 4 * sizeof(float));
    const auto load = [](const btVector3& v) { return _mm_loadu_ps(static_cast<const btScalar*>(v)); };
    const auto splat = [](float f) { return _mm_set1_ps(f); };
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)); // Bullet's fourth lane is 0
    const btMatrix3x3& m = a.getBasis();
    const btMatrix3x3& n = b.getBasis();
    const __m128 n0 = load(n[0]);
    const __m128 n1 = load(n[1]);
    const __m128 n2 = load(n[2]);
    btTransform out;
    for (int i = 0; i < 3; ++i)
    {
        // Row i: element j is n[0][j] * m[i].x + n[1][j] * m[i].y + n[2][j] * m[i].z.
        const btVector3& r = m[i];
        const __m128 row = _mm_add_ps(_mm_add_ps(_mm_mul_ps(n0, splat(r.x())), _mm_mul_ps(n1, splat(r.y()))),
                                      _mm_mul_ps(n2, splat(r.z())));
        _mm_storeu_ps(static_cast<btScalar*>(out.getBasis()[i]), _mm_and_ps(row, xyz));
    }
    // The origin: element j is b's origin dotted with m[j], plus a's origin; by m's columns.
    __m128 c0 = load(m[0]);
    __m128 c1 = load(m[1]);
    __m128 c2 = load(m[2]);
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const btVector3& x = b.getOrigin();
    const __m128 origin =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(splat(x.x()), c0), _mm_mul_ps(splat(x.y()), c1)),
                              _mm_mul_ps(splat(x.z()), c2)),
                   load(a.getOrigin()));
    _mm_storeu_ps(static_cast<btScalar*>(out.getOrigin()), _mm_and_ps(origin, xyz));
    return out;
#else
    return a * b;
#endif
}

// Bullet keeps a compound's box around its children in protected members; pointers to them,
// which read the box of any compound.
struct CompoundBox : btCompoundShape
{
    static constexpr btVector3 btCompoundShape::*Min = &CompoundBox::m_localAabbMin;
    static constexpr btVector3 btCompoundShape::*Max = &CompoundBox::m_localAabbMax;
};

#if defined(__SSE2__) && !defined(BT_USE_SSE_IN_API)
namespace Lanes
{
[[nodiscard]] inline __m128 Load(const btVector3& v) noexcept
{
    return _mm_loadu_ps(static_cast<const btScalar*>(v));
}
// Bullet's vectors keep their fourth lane at 0.
[[nodiscard]] inline __m128 Xyz(__m128 v) noexcept
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}
template <int Lane> [[nodiscard]] inline __m128 Splat(__m128 v) noexcept
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}
// Element j: ((v.x * c0[j] + v.y * c1[j]) + v.z * c2[j]), Bullet's dot of v with row j of a
// matrix whose columns are c0, c1, c2.
[[nodiscard]] inline __m128 Dot3(__m128 v, __m128 c0, __m128 c1, __m128 c2) noexcept
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat<0>(v), c0), _mm_mul_ps(Splat<1>(v), c1)),
                      _mm_mul_ps(Splat<2>(v), c2));
}
// A basis by its columns: Bullet's row-by-row dot products, four lanes at a time.
struct Columns
{
    __m128 c0, c1, c2;
    explicit Columns(const btMatrix3x3& basis) noexcept
    {
        c0 = Load(basis[0]);
        c1 = Load(basis[1]);
        c2 = Load(basis[2]);
        __m128 c3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    }
};
// The box Bullet's getAabb gives a shape of `half` (margin included) centred on `centre` in
// the world, turned by the basis of `columns`: the extent is half dotted with |basis|'s rows.
inline void TurnedBox(const Columns& columns, __m128 half, __m128 centre, __m128& min, __m128& max) noexcept
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 extent = Dot3(half, _mm_andnot_ps(sign, columns.c0), _mm_andnot_ps(sign, columns.c1),
                               _mm_andnot_ps(sign, columns.c2));
    min = Xyz(_mm_sub_ps(centre, extent));
    max = Xyz(_mm_add_ps(centre, extent));
}
// Bullet's box of a box, sphere or compound shape at `pose` (the shape's getAabb, the same
// sums of the same products); false for any other shape. The engine's shapes are Bullet's own
// classes, so their margins are read without the virtual call.
[[nodiscard, gnu::always_inline]] inline bool ShapeBox(const btCollisionShape& shape, const btTransform& pose,
                                                       __m128& min, __m128& max) noexcept
{
    switch (shape.getShapeType())
    {
    case BOX_SHAPE_PROXYTYPE:
    {
        const auto& box = static_cast<const btBoxShape&>(shape);
        const __m128 half = _mm_add_ps(Load(box.getHalfExtentsWithoutMargin()),
                                       _mm_set1_ps(box.btConvexInternalShape::getMargin()));
        TurnedBox(Columns(pose.getBasis()), half, Load(pose.getOrigin()), min, max);
        return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
    {
        const __m128 radius = _mm_set1_ps(static_cast<const btSphereShape&>(shape).getRadius());
        const __m128 centre = Load(pose.getOrigin());
        min = Xyz(_mm_sub_ps(centre, radius));
        max = Xyz(_mm_add_ps(centre, radius));
        return true;
    }
    case COMPOUND_SHAPE_PROXYTYPE:
    {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const __m128 low = Load(compound.*CompoundBox::Min);
        const __m128 high = Load(compound.*CompoundBox::Max);
        // Bullet's box of an empty compound is a point at its origin.
        const __m128 full =
            compound.getNumChildShapes() != 0 ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_setzero_ps();
        const __m128 half = _mm_add_ps(_mm_and_ps(_mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(high, low)), full),
                                       _mm_set1_ps(compound.btCompoundShape::getMargin()));
        const __m128 centre = _mm_and_ps(_mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(high, low)), full);
        // Its centre is turned and moved with the pose: ((x * b0 + y * b1) + z * b2) + origin.
        const Columns columns(pose.getBasis());
        TurnedBox(columns, half,
                  _mm_add_ps(Dot3(centre, columns.c0, columns.c1, columns.c2), Load(pose.getOrigin())), min,
                  max);
        return true;
    }
    default:
        return false;
    }
}
} // namespace Lanes
#endif

// The box Bullet's world gives `object` in its broadphase (its single-object update): the
// shape's box widened by `threshold` each way and, for a simulated body when `continuous`,
// joined with the same at its interpolation pose; the fourth lanes 0. Worked out here for box,
// sphere and compound shapes with Bullet's own sums; false leaves other shapes to Bullet.
[[nodiscard]] inline bool WorldBounds(const btCollisionObject& object, btScalar threshold, bool continuous,
                                      btVector3& min, btVector3& max) noexcept
{
#if defined(__SSE2__) && !defined(BT_USE_SSE_IN_API)
    const btCollisionShape& shape = *object.getCollisionShape();
    __m128 low;
    __m128 high;
    if (!Lanes::ShapeBox(shape, object.getWorldTransform(), low, high))
        return false;
    const __m128 widen = Lanes::Xyz(_mm_set1_ps(threshold));
    low = _mm_sub_ps(low, widen);
    high = _mm_add_ps(high, widen);
    if (continuous && object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object.isStaticOrKinematicObject())
    {
        __m128 low2 = _mm_setzero_ps();
        __m128 high2 = _mm_setzero_ps();
        static_cast<void>(
            Lanes::ShapeBox(shape, object.getInterpolationWorldTransform(), low2, high2)); // a shape known
        // Bullet's setMin and setMax: a lane changes only where the other is strictly beyond.
        low = _mm_min_ps(_mm_sub_ps(low2, widen), low);
        high = _mm_max_ps(_mm_add_ps(high2, widen), high);
    }
    _mm_storeu_ps(static_cast<btScalar*>(min), low);
    _mm_storeu_ps(static_cast<btScalar*>(max), high);
    return true;
#else
    (void)object, (void)threshold, (void)continuous, (void)min, (void)max;
    return false;
#endif
}

// Bullet's single-object bounds update of `world`, the box worked out by WorldBounds where it
// can be (most objects are boxes, spheres and compounds).
inline void RefreshBounds(btCollisionWorld& world, btCollisionObject& object)
{
    btVector3 min;
    btVector3 max;
    // Bullet turns a moving box of 1e6 or more across off, with a warning: its way.
    if (WorldBounds(object, gContactBreakingThreshold, world.getDispatchInfo().m_useContinuous, min, max) &&
        (object.isStaticObject() || (max - min).length2() < btScalar(1e12)))
        world.getBroadphase()->setAabb(object.getBroadphaseHandle(), min, max, world.getDispatcher());
    else
        world.updateSingleAabb(&object);
}

// Bullet's velocity of a kinematic body moved from `from` to `to` in `dt` (the calculation
// of its saveKinematicState): the turn between the bases, `to`'s times the inverse of
// `from`'s, is multiplied out here with the same sums of the same products four lanes at a
// time; the rest is Bullet's own inline code.
inline void KinematicVelocity(const btTransform& from, const btTransform& to, btScalar dt, btVector3& linear,
                              btVector3& angular) noexcept
{
    linear = (to.getOrigin() - from.getOrigin()) / dt;
#if defined(__SSE2__) && !defined(BT_USE_SSE_IN_API)
    using namespace Lanes;
    const btMatrix3x3& m = from.getBasis();
    const __m128 r0 = Load(m[0]);
    const __m128 r1 = Load(m[1]);
    const __m128 r2 = Load(m[2]);
    // The inverse's columns are the rows' cross products (Bullet's cofactors, each the same
    // difference of the same products), over the determinant.
    const auto cross = [](__m128 a, __m128 b)
    {
        const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
        const __m128 b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
        const __m128 a2 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
        const __m128 b2 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
        return _mm_sub_ps(_mm_mul_ps(a1, b2), _mm_mul_ps(a2, b1));
    };
    __m128 c0 = cross(r1, r2);
    __m128 c1 = cross(r2, r0);
    __m128 c2 = cross(r0, r1);
    const btScalar det =
        m[0].dot(btVector3(_mm_cvtss_f32(c0), _mm_cvtss_f32(Splat<1>(c0)), _mm_cvtss_f32(Splat<2>(c0))));
    const __m128 scale = _mm_set1_ps(btScalar(1.0) / det);
    c0 = _mm_mul_ps(c0, scale);
    c1 = _mm_mul_ps(c1, scale);
    c2 = _mm_mul_ps(c2, scale);
    // Row i of the inverse is element i of each column: the columns are its rows' transpose.
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    // Row i of the turn: ((inverse[0] * to[i].x + inverse[1] * to[i].y) + inverse[2] * to[i].z).
    const btMatrix3x3& n = to.getBasis();
    btMatrix3x3 turn;
    for (int i = 0; i < 3; ++i)
        _mm_storeu_ps(static_cast<btScalar*>(turn[i]), Xyz(Dot3(Load(n[i]), c0, c1, c2)));
#else
    const btMatrix3x3 turn = to.getBasis() * from.getBasis().inverse();
#endif
    btQuaternion rotation;
    turn.getRotation(rotation);
    rotation.normalize(); // rounding can leave w above 1
    const btScalar angle = rotation.getAngle();
    btVector3 axis(rotation.x(), rotation.y(), rotation.z());
    const btScalar length2 = axis.length2();
    if (length2 < SIMD_EPSILON * SIMD_EPSILON)
        axis = btVector3(btScalar(1.), btScalar(0.), btScalar(0.));
    else
        axis /= btSqrt(length2);
    angular = axis * angle / dt;
}

// Whether every lane of `a` equals `b`'s, as Bullet's vector == tells it for each basis row and
// the origin (the unused fourth lanes too; -0 equals 0, NaN equals nothing), four at a time.
[[nodiscard]] inline bool SameLanes(const btTransform& a, const btTransform& b) noexcept
{
#if defined(__SSE2__) && !defined(BT_USE_SSE_IN_API)
    const auto same = [](const btVector3& x, const btVector3& y)
    {
        return _mm_cmpeq_ps(_mm_loadu_ps(static_cast<const btScalar*>(x)),
                            _mm_loadu_ps(static_cast<const btScalar*>(y)));
    };
    const btMatrix3x3& m = a.getBasis();
    const btMatrix3x3& n = b.getBasis();
    const __m128 all = _mm_and_ps(_mm_and_ps(same(m[0], n[0]), same(m[1], n[1])),
                                  _mm_and_ps(same(m[2], n[2]), same(a.getOrigin(), b.getOrigin())));
    return _mm_movemask_ps(all) == 0xF;
#else
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
#endif
}

// ---- States

// What a Bullet collision object's user index says it belongs to.
enum ObjectTag : int
{
    BodyTag = 1,  // user pointer is a BodyState
    ShapeTag = 2, // user pointer is a ShapeState (a static or trigger collider's own object)
};

struct BodyState;

// Bullet allocates from the block pool from before main in every program that simulates.
inline const bool BulletUsesBlockPool = (UseBlockPoolForBullet(), true);

// The states below live in the engine's block pool, as their components do: a spawn's
// bodies, colliders and joints reuse a despawned one's memory.
struct PooledState
{
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Release(block, size); }
};
template <class T> using StateList = std::vector<T, PoolAllocator<T>>;

struct ShapeState : PooledState
{
    // Read every step first, together: who owns it and whether its transform moved.
    Collider* owner = nullptr;
    const Transform* transform = nullptr; // the owner's (a component never changes objects)
    uint64_t version = 0;                 // transform version last synchronised
    BodyState* body = nullptr;            // null: a static collider
    uint32_t id = 0;                      // unique per registration; contact records key on it
    int layer = 0;                        // its object's layer as last seen
    bool isTrigger = false;
    bool boundsKnown = false;
    uint64_t colliderId = 0;                 // the collider's instance id, the key of ignored pairs
    std::unique_ptr<btCollisionShape> shape; // scaled by `builtScale`; user pointer is this state
    Vector3 builtScale{1.0f};
    std::unique_ptr<btCollisionObject> object;      // own object of static and trigger colliders
    btTransform local = btTransform::getIdentity(); // pose in the body's frame (body colliders)
    btTransform boundsPose;                         // `object`'s pose when its bounds were worked out
    size_t index = 0;                               // in Simulation::m_shapes
};

struct BodyState : PooledState
{
    // The fields every step reads come first, so that a body's step touches few cache lines.
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound; // the solid colliders; user pointer is null
    std::unique_ptr<btRigidBody> body;         // after `compound`: goes first
    // A body without solid colliders welded to a simulated body rides on it instead of being
    // simulated: out of Bullet's world, placed from its carrier every step, its mass part of
    // the carrier's. A weld of such a body holds nothing a constraint would need to solve.
    BodyState* carrier = nullptr;
    uint64_t version = 0;                // transform version last synchronised
    StateList<ShapeState*> solids;       // children of `compound`
    StateList<ShapeState*> triggers;     // trigger colliders following the body
    StateList<BodyState*> passengers;    // bodies riding on this one
    Vector3 centerOfMass{0.0f};          // in the object's frame, world units; passengers included
    btVector3 previousVelocity{0, 0, 0}; // before the last step, for relative velocities
    btVector3 previousAngularVelocity{0, 0, 0};
    Vector3 ownCenter{0.0f}; // the same without passengers
    uint32_t id = 0;
    bool boundsKnown = false;
    btTransform boundsPose;   // a kinematic body's pose when its bounds were worked out
    btTransform carriedFrame; // this body's frame in the carrier's
    size_t index = 0;         // in Simulation::m_bodies
};

// Where the body's own centre of mass is in the world: its passengers' mass aside, forces
// meant for its centre act there.
[[nodiscard]] inline btVector3 OwnCenterPosition(const BodyState& body) noexcept
{
    const btTransform& frame = body.body->getWorldTransform();
    return frame(ToBt(body.ownCenter - body.centerOfMass));
}

struct JointState : PooledState
{
    FixedJoint* owner = nullptr;
    std::unique_ptr<WeldConstraint> constraint; // null while an end is missing or nothing moves
    BodyState* bodyA = nullptr;
    BodyState* bodyB = nullptr; // null: the world
    bool carried = false;       // holds by making bodyA a passenger of bodyB
    bool broken = false;        // broke under load; its component is being destroyed
    size_t index = 0;

    [[nodiscard]] bool IsConnected() const noexcept { return constraint || carried; }
};

// ---- Contact records

struct PointRecord
{
    btVector3 onA;
    btVector3 onB;
    btVector3 normalOnB; // from B towards A
    float distance;
    float impulse;
};

// One contact point of a collider pair found this step; `a` has the lower id.
struct Touch
{
    uint64_t key;
    ShapeState* a;
    ShapeState* b;
    PointRecord point;
};

// A collider pair that touches.
struct ContactPair
{
    uint64_t key = 0;
    uint32_t idA = 0;
    uint32_t idB = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    bool trigger = false;
};

enum class ContactKind
{
    Enter,
    Stay,
    Exit,
};

// An exit of a collider removed mid-step, kept whole: its pair is gone from the lists.
struct ContactEvent
{
    ContactKind kind;
    ContactPair pair;
    Ref<Rigidbody> bodyA; // captured when a removed collider's pair is dropped
    Ref<Rigidbody> bodyB;
    uint32_t firstPoint = 0; // into Simulation::m_points
    uint32_t pointCount = 0;
};

// An event of the step, naming its pair instead of holding a copy (a copy is four handle
// counts changed): enter and stay index Simulation::m_pairs, exit Simulation::m_exits.
struct ContactNote
{
    ContactKind kind;
    uint32_t pair;
    uint32_t firstPoint; // into Simulation::m_points
    uint32_t pointCount;
};

// What delivery reads of an event, wherever it is kept.
struct ContactView
{
    ContactKind kind;
    const ContactPair& pair;
    const Ref<Rigidbody>& bodyA;
    const Ref<Rigidbody>& bodyB;
    uint32_t firstPoint;
    uint32_t pointCount;
};

// Which components of an object listen to trigger stays, known while its component list is
// the same: components are only appended, or removed at the end of a frame (so the count and
// the last one's id tell the list), and one that has left its stay hook empty never listens
// again. A stay then calls those few without walking every component of a ship.
struct StayListeners
{
    static constexpr uint8_t MaxListeners = 6;
    const GameObject* key = nullptr; // the slot's object, or null: never used
    Ref<GameObject> object;          // says whether that object still lives
    size_t componentCount = 0;       // of the list as it was known
    uint64_t lastComponentId = 0;
    uint8_t count = 0;                              // listeners known; more than MaxListeners: walk them all
    std::array<uint16_t, MaxListeners> listeners{}; // indices into the list, ascending
};

// ---- Simulation

// Trigger pairs only need to know whether they overlap: box and sphere pairs get an exact
// closed-form test instead of Bullet's contact generation.
class TriggerDispatcher final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0Wrap,
                                        const btCollisionObjectWrapper* body1Wrap,
                                        btPersistentManifold* sharedManifold,
                                        ebtDispatcherQueryType queryType) override;
};

// Bullet's world minus the continuous-collision pass, which no body here asks for (Bullet
// would still integrate every body once more per step to look for fast movers), and with
// bounds refreshed only where they can have changed.
class DynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Skips bodies without solid colliders (they meet nothing), and kinematic bodies and
    // collider objects that have not moved since their bounds were last worked out.
    void updateAabbs() override;
    // A kinematic body left where it was has no velocity: Bullet would derive a small spurious
    // spin from the rounding of its unchanged rotation, at some cost, every step.
    void saveKinematicState(btScalar timeStep) override;
    // Bullet's gravity less the adding of a zero one (a ship's own gravity is a force of its
    // script): a body's force sum is never -0, so adding zero changes none of its bits.
    void applyGravity() override;
    // Engine bodies have no motion state (the step writes their poses out itself): Bullet's
    // walk over every body to find one has nothing to do.
    void synchronizeMotionStates() override {}

protected:
    void createPredictiveContacts(btScalar) override {}
    // Bullet's own step of every simulated body less its damping, which engine bodies leave at
    // zero (the step applies the engine's drag): Bullet would scale both velocities by
    // powf(1 - 0, dt) = 1 exactly, at the cost of two powf calls a body.
    void predictUnconstraintMotion(btScalar timeStep) override;
    // Bullet's sleep bookkeeping leaves a body that may not sleep as it is: it runs only when
    // some body may (game bodies never sleep).
    void updateActivationState(btScalar timeStep) override;
};

class Simulation
{
public:
    explicit Simulation(World& world);
    ~Simulation();

    void Step(float dt);

    [[nodiscard]] World& GetWorld() const noexcept { return m_world; }
    [[nodiscard]] btDiscreteDynamicsWorld& Dynamics() noexcept { return m_dynamics; }
    [[nodiscard]] Vector3 Gravity() const noexcept { return m_gravity; }
    void SetGravity(const Vector3& gravity);

    // Bodies
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);
    void RefreshKinematic(Rigidbody& rigidbody);
    void RefreshMass(BodyState& body);
    void RefreshCollisionFilter(BodyState& body);
    // Places the body (and its transform) at once.
    void Teleport(BodyState& body, const Vector3& position, const Quaternion& rotation);
    // Hands the forces summed on the body to its Bullet body, then says whether the next ones
    // may be summed (then what Bullet holds already moves into the sums): called whenever
    // that can change, and before the axes that turn it do.
    static void HandOverForces(BodyState& body);
    // The summed forces into the Bullet body, as its own accumulators would have taken them.
    static void FlushForces(BodyState& body) noexcept
    {
        Rigidbody& owner = *body.owner;
        if (!owner.m_forcesPending)
            return;
        body.body->applyCentralForce(ToBt(owner.m_forceSum));
        body.body->applyTorque(ToBt(owner.m_torqueSum));
        owner.m_forceSum = Vector3(0.0f);
        owner.m_torqueSum = Vector3(0.0f);
        owner.m_forcesPending = false;
    }

    // Colliders
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void RebuildCollider(Collider& collider);
    void ForgetCollider(uint64_t colliderId);

    // Joints
    void AddJoint(FixedJoint& joint);
    void RemoveJoint(FixedJoint& joint);
    void RebuildJoint(FixedJoint& joint);

    // Filtering
    void SetIgnoreCollision(Collider& a, Collider& b, bool ignore);
    [[nodiscard]] bool IsIgnored(uint64_t colliderA, uint64_t colliderB) const;
    void SetIgnoreLayerCollision(int layerA, int layerB, bool ignore);
    [[nodiscard]] bool LayersCollide(int layerA, int layerB) const noexcept;
    [[nodiscard]] bool ShapePairAllowed(const ShapeState& a, const ShapeState& b) const;
    [[nodiscard]] bool ObjectPairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;

    // Queries
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers);
    int RaycastAll(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                   QueryTriggerInteraction triggers);
    int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                      QueryTriggerInteraction triggers);
    // The collider behind a hit on `object` (`childIndex` picks a compound's child).
    [[nodiscard]] static ShapeState* ShapeOf(const btCollisionObject& object, int childIndex) noexcept;
    // The world pose of a collider's shape.
    [[nodiscard]] static btTransform ShapeWorldTransform(const ShapeState& shape);
    // The collider's Bullet shape at `scale` (the object's lossy scale).
    [[nodiscard]] static std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider,
                                                                     const Vector3& scale);
    // The body's world transform from its object's pose.
    [[nodiscard]] static btTransform BodyFrame(const BodyState& body);
    // Places a passenger where its carrier holds it and gives it the carrier's motion there.
    static void FollowCarrier(BodyState& passenger);

    [[nodiscard]] int BodyCount() const noexcept { return static_cast<int>(m_bodies.size()); }
    [[nodiscard]] int ShapeCount() const noexcept { return static_cast<int>(m_shapes.size()); }
    [[nodiscard]] int JointCount() const noexcept;
    [[nodiscard]] int TouchingPairCount() const noexcept
    {
        return static_cast<int>(m_pairs.size() - m_droppedPairs);
    }

private:
    struct Endpoint
    {
        BodyState* body = nullptr;
        ShapeState* shape = nullptr; // null for a body's compound
    };
    [[nodiscard]] static Endpoint Resolve(const btCollisionObject& object) noexcept;

    // Step phases
    void PushTransforms();
    void PushBody(BodyState& body);
    // Notes a moved collider's version; whether the move reshapes its body's compound.
    [[nodiscard]] bool Reshapes(ShapeState& shape, const BodyState& body) const;
    void PushMoved(BodyState& body); // game code moved the body's transform
    void ApplyCarriedGravity(BodyState& body);
    void PushStatic(ShapeState& shape);
    void ApplyDrag(float dt);
    void PullTransforms();
    // A simulated body's pose out to its transform.
    static void WritePose(BodyState& body, Transform& transform);
    void BreakJoints();

    // Bodies and shapes (PhysicsBodies.cpp)
    void AddToDynamics(BodyState& body);
    void RemoveFromDynamics(BodyState& body);
    void ApplyMassProperties(BodyState& body);
    void RebuildCompound(BodyState& body);
    [[nodiscard]] BodyState* BodyFor(const Collider& collider, const BodyState* excluded) const;
    void Attach(ShapeState& shape, BodyState* body);
    void Detach(ShapeState& shape);
    void ReattachColliders(GameObject& root, const BodyState* excluded);
    [[nodiscard]] btTransform LocalPose(const ShapeState& shape, const BodyState& body) const;
    // Places the body's triggers; without `refreshBounds` their bounds wait for the step,
    // which refreshes those of every active object (body triggers never sleep).
    void UpdateTriggerObjects(BodyState& body, bool refreshBounds = true);
    void RefreshProxy(btCollisionObject& object);
    void SyncJointsOf(const BodyState* body);
    void ConnectJoint(JointState& joint);
    void DisconnectJoint(JointState& joint);
    [[nodiscard]] bool CanCarry(const JointState& joint) const;
    void Carry(JointState& joint);
    void PutDown(JointState& joint);
    // Rebuilds a carrier around its passengers, keeping its motion.
    void Recentre(BodyState& carrier);
    [[nodiscard]] JointState* CarryingJoint(const BodyState& passenger) const;

    // Contacts (PhysicsContacts.cpp)
    void CollectTouches();
    void MergeTouches();
    void DeliverEvents();
    void DeliverEvent(const ContactView& event);
    void DeliverSide(const ContactView& event, bool sideA);
    void DeliverTriggerStay(GameObject* object, Collider& other);
    [[nodiscard]] StayListeners* StayListenersOf(const GameObject* object);
    void DeliverDeferredExits();
    void DropPairsOf(const ShapeState& shape);
    void ForgetDroppedPairs();
    void FlushDeferredExits();

    World& m_world;
    btDefaultCollisionConfiguration m_configuration;
    TriggerDispatcher m_dispatcher;
    SweepBroadphase m_broadphase;
    VectorRowSolver m_solver;
    DynamicsWorld m_dynamics;
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    float m_lastStep = 0.02f;
    uint64_t m_layersSeen = ~uint64_t{0};       // GameObject::LayerChanges() when layers were last read
    std::array<uint32_t, 32> m_layerCollides{}; // bit j of entry i: layers i and j collide
    // collider instance ids, lower first; pooled nodes: every shot ignores its own ship
    std::set<std::pair<uint64_t, uint64_t>, std::less<>, PoolAllocator<std::pair<uint64_t, uint64_t>>>
        m_ignoredPairs;
    uint32_t m_nextId = 1;
    std::vector<Collider*> m_colliderScratch; // ReattachColliders' list, kept for its capacity
    std::vector<BodyState*> m_nestedScratch;  // PullTransforms' bodies under a parent, kept likewise

    std::vector<std::unique_ptr<BodyState>> m_bodies;
    std::vector<std::unique_ptr<ShapeState>> m_shapes;
    std::vector<std::unique_ptr<JointState>> m_joints;

    // Contact buffers, reused step after step.
    std::vector<Touch> m_touches;
    std::vector<ContactPair> m_pairs; // touching as of the last step, sorted by key
    std::vector<ContactPair> m_nextPairs;
    std::vector<ContactPair> m_exits; // pairs parted this step
    std::vector<ContactNote> m_events;
    std::vector<PointRecord> m_points;
    std::vector<ContactEvent> m_deferredExits; // exits of colliders removed during delivery
    // Pairs dropped during delivery stay in m_pairs (events index it), marked, until it ends.
    size_t m_droppedPairs = 0;
    // By object, open addressing: a slot whose object is gone is taken again.
    std::array<StayListeners, 512> m_stayListeners;
    bool m_stayListenersInUse = false; // during a walk over a slot's listeners
    Collision m_collision;             // handed to callbacks, its buffer reused
    bool m_delivering = false;
};

} // namespace PhysicsDetail
} // namespace Engine
