#include "Engine/Physics/SolverRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace Engine::PhysicsDetail
{
namespace
{

#if defined(__SSE2__)

[[nodiscard]] inline __m128 Load(const btVector3& v) noexcept
{
    return _mm_loadu_ps(v.m_floats);
}

inline void Store(btVector3& v, __m128 value) noexcept
{
    _mm_storeu_ps(v.m_floats, value);
}

// The four dot products of the row's Jacobian with the bodies' velocity changes, each summed
// x + y + z in that order, as the scalar dot product does; A's pair and B's pair added.
[[nodiscard]] inline btScalar RowVelocity(const btSolverBody& a, const btSolverBody& b,
                                          const btSolverConstraint& row, btScalar& velocityB) noexcept
{
    __m128 p0 = _mm_mul_ps(Load(row.m_contactNormal1), Load(a.m_deltaLinearVelocity));
    __m128 p1 = _mm_mul_ps(Load(row.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity));
    __m128 p2 = _mm_mul_ps(Load(row.m_contactNormal2), Load(b.m_deltaLinearVelocity));
    __m128 p3 = _mm_mul_ps(Load(row.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity));
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3); // now p0 holds the x terms, p1 the y terms, p2 the z terms
    alignas(16) float dots[4];
    _mm_store_ps(dots, _mm_add_ps(_mm_add_ps(p0, p1), p2));
    velocityB = dots[2] + dots[3];
    return dots[0] + dots[1];
}

inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                  btScalar impulse) noexcept
{
    if (!body.m_originalBody)
        return;
    const __m128 magnitude = _mm_set1_ps(impulse);
    const __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), magnitude),
                                     Load(body.m_linearFactor));
    Store(body.m_deltaLinearVelocity, _mm_add_ps(Load(body.m_deltaLinearVelocity), linear));
    const __m128 turn = _mm_mul_ps(Load(angular), _mm_mul_ps(magnitude, Load(body.m_angularFactor)));
    Store(body.m_deltaAngularVelocity, _mm_add_ps(Load(body.m_deltaAngularVelocity), turn));
}

#else

[[nodiscard]] inline btScalar RowVelocity(const btSolverBody& a, const btSolverBody& b,
                                          const btSolverConstraint& row, btScalar& velocityB) noexcept
{
    velocityB = row.m_contactNormal2.dot(b.m_deltaLinearVelocity) +
                row.m_relpos2CrossNormal.dot(b.m_deltaAngularVelocity);
    return row.m_contactNormal1.dot(a.m_deltaLinearVelocity) +
           row.m_relpos1CrossNormal.dot(a.m_deltaAngularVelocity);
}

inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                  btScalar impulse) noexcept
{
    body.internalApplyImpulse(normal * body.m_invMass, angular, impulse);
}

#endif

// The impulse change that would cancel the row's velocity error, before clamping.
[[nodiscard]] inline btScalar Unclamped(const btSolverBody& a, const btSolverBody& b,
                                        const btSolverConstraint& row) noexcept
{
    btScalar velocityB = 0.0f;
    const btScalar velocityA = RowVelocity(a, b, row, velocityB);
    btScalar delta = row.m_rhs - row.m_appliedImpulse * row.m_cfm;
    delta -= velocityA * row.m_jacDiagABInv;
    delta -= velocityB * row.m_jacDiagABInv;
    return delta;
}

// One row: the impulse change, clamped so that the row's total stays within its limits
// (contacts have no upper one), applied to both bodies.
template <bool Upper> btScalar Solve(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) noexcept
{
    btScalar delta = Unclamped(a, b, row);
    const btScalar sum = row.m_appliedImpulse + delta;
    if (sum < row.m_lowerLimit)
    {
        delta = row.m_lowerLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_lowerLimit;
    }
    else if (Upper && sum > row.m_upperLimit)
    {
        delta = row.m_upperLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_upperLimit;
    }
    else
        row.m_appliedImpulse = sum;
    Apply(a, row.m_contactNormal1, row.m_angularComponentA, delta);
    Apply(b, row.m_contactNormal2, row.m_angularComponentB, delta);
    return delta * (1.0 / row.m_jacDiagABInv);
}

} // namespace

btScalar SolveRowBounded(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row)
{
    return Solve<true>(a, b, row);
}

btScalar SolveRowLowerBounded(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row)
{
    return Solve<false>(a, b, row);
}

// Room for a crowded match's solver rows from the start: Bullet sizes its body list to each
// solve exactly, so every new high of bodies in a step would reach the heap again.
VectorRowSolver::VectorRowSolver()
{
    m_tmpSolverBodyPool.reserve(1024);
    m_tmpSolverContactConstraintPool.reserve(2048);
    m_tmpSolverContactFrictionConstraintPool.reserve(4096);
    m_tmpSolverNonContactConstraintPool.reserve(1024);
    m_tmpConstraintSizesPool.reserve(512);
    m_orderTmpConstraintPool.reserve(2048);
    m_orderNonContactConstraintPool.reserve(1024);
    m_orderFrictionConstraintPool.reserve(4096);
}

btScalar VectorRowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                       btPersistentManifold** manifolds, int numManifolds,
                                                       btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info,
                                                       btIDebugDraw* debugDrawer)
{
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
#if defined(__SSE2__)
    setConstraintRowSolverGeneric(&SolveRowBounded);
    setConstraintRowSolverLowerLimit(&SolveRowLowerBounded);
#endif
    return result;
}

} // namespace Engine::PhysicsDetail
