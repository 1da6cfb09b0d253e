#pragma once
// The solver's innermost step, one constraint row against two bodies, written with SSE2. The
// packaged Bullet is built without its vector paths, so every row runs as scalar code; these
// do the same arithmetic in the same order, so the results are the same to the bit.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace Engine::PhysicsDetail
{

// Bullet's solver with these rows (where the build targets SSE2). Bullet picks its rows
// again at the start of every solve, so they are put back after that.
class VectorRowSolver final : public btSequentialImpulseConstraintSolver
{
public:
    VectorRowSolver();
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
};

// The rows themselves, for tests that hold them against Bullet's scalar ones.
btScalar SolveRowBounded(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);
btScalar SolveRowLowerBounded(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);

} // namespace Engine::PhysicsDetail
