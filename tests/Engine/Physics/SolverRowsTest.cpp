/*
 * Feeds random solver rows to the engine's two row solvers and to Bullet's scalar ones, and
 * requires the same bits from both: the returned value, the row's applied impulse and the delta
 * velocities of both bodies. A solve changes its bodies and, even through a const row, the applied
 * impulse, so each side works on its own copies of one input. The generator has a fixed seed, so a
 * failing row number comes up again on the next run.
 */
#include "Engine/Physics/SolverRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using Engine::PhysicsDetail::SolveRowBounded;
using Engine::PhysicsDetail::SolveRowLowerBounded;

namespace
{

btVector3 RandomVector(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-2.0f, 2.0f);
    // Braces draw x, y and z from left to right; as arguments in parentheses the compiler could
    // pick the order.
    return {unit(random), unit(random), unit(random)};
}

btSolverBody RandomBody(std::mt19937& random, btRigidBody* original)
{
    btSolverBody body;
    // Clears every field the lines below leave alone, so that neither solver reads an
    // indeterminate value.
    std::memset(static_cast<void*>(&body), 0, sizeof body);
    body.m_deltaLinearVelocity = RandomVector(random);
    body.m_deltaAngularVelocity = RandomVector(random);
    body.m_invMass = RandomVector(random).absolute();
    body.m_linearFactor = btVector3(1, 1, 1);
    body.m_angularFactor = random() % 2 ? btVector3(1, 1, 1) : btVector3(0, 1, 0); // a frozen body
    body.m_originalBody = original;
    return body;
}

btSolverConstraint RandomRow(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    btSolverConstraint row;
    std::memset(static_cast<void*>(&row), 0, sizeof row);
    row.m_contactNormal1 = RandomVector(random);
    row.m_contactNormal2 = -row.m_contactNormal1;
    row.m_relpos1CrossNormal = RandomVector(random);
    row.m_relpos2CrossNormal = RandomVector(random);
    row.m_angularComponentA = RandomVector(random);
    row.m_angularComponentB = RandomVector(random);
    row.m_appliedImpulse = unit(random);
    // Stays within 0.1 and 1.1, so it is never zero or negative.
    row.m_jacDiagABInv = 0.1f + std::abs(unit(random));
    row.m_rhs = 3.0f * unit(random);
    row.m_cfm = 0.01f * std::abs(unit(random));
    // Narrow limits so that all three outcomes (below, within, above) come up.
    row.m_lowerLimit = -0.5f * std::abs(unit(random));
    // The lower limit is at most 0 and the upper at least 0, so they cannot cross. With an upper
    // limit of 0.3, an impulse that adds up to 0.8 ends at exactly 0.3 in the bounded row.
    row.m_upperLimit = 0.5f * std::abs(unit(random));
    return row;
}

bool SameBits(const btVector3& a, const btVector3& b)
{
    // Comparing floats with == would take 0.0 and -0.0 for equal and a NaN for different from
    // itself. The fourth float is only padding and stays out.
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

// The vector rows must give Bullet's scalar results to the bit: matches replay the same.
TEST(SolverRowsTest, RowsMatchBulletsScalarRowsBitForBit)
{
    btSequentialImpulseConstraintSolver reference;
    const struct
    {
        const char* name;
        btSingleConstraintRowSolver ours;
        btSingleConstraintRowSolver bullets;
    } kinds[] = {
        {"bounded", &SolveRowBounded, reference.getScalarConstraintRowSolverGeneric()},
        {"lower bounded", &SolveRowLowerBounded, reference.getScalarConstraintRowSolverLowerLimit()},
    };
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    btRigidBody original(info);
    // Seeded once for both kinds: the second carries on the sequence and so meets other rows than
    // the first.
    std::mt19937 random(3);
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        int clamped = 0;
        for (int i = 0; i < 2000; ++i)
        {
            // Now and then one end is the world's fixed body, which takes no impulse.
            btSolverBody a = RandomBody(random, &original);
            btSolverBody b = RandomBody(random, i % 5 == 0 ? nullptr : &original);
            btSolverBody a2 = a;
            btSolverBody b2 = b;
            const btSolverConstraint row = RandomRow(random);
            const btSolverConstraint row2 = row;
            const btScalar mine = kind.ours(a, b, row);
            const btScalar theirs = kind.bullets(a2, b2, row2);
            ASSERT_EQ(std::memcmp(&mine, &theirs, sizeof mine), 0) << "row " << i;
            ASSERT_EQ(std::memcmp(&row.m_appliedImpulse, &row2.m_appliedImpulse, sizeof(btScalar)), 0);
            ASSERT_TRUE(SameBits(a.m_deltaLinearVelocity, a2.m_deltaLinearVelocity)) << "row " << i;
            ASSERT_TRUE(SameBits(a.m_deltaAngularVelocity, a2.m_deltaAngularVelocity)) << "row " << i;
            ASSERT_TRUE(SameBits(b.m_deltaLinearVelocity, b2.m_deltaLinearVelocity)) << "row " << i;
            ASSERT_TRUE(SameBits(b.m_deltaAngularVelocity, b2.m_deltaAngularVelocity)) << "row " << i;
            // Exact equality works here because clamping stores the limit itself.
            clamped += row.m_appliedImpulse == row.m_lowerLimit || row.m_appliedImpulse == row.m_upperLimit;
        }
        EXPECT_GT(clamped, 100); // the limits were exercised
    }
}

} // namespace
