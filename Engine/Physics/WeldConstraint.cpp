#include "Engine/Physics/WeldConstraint.h"

namespace Engine::PhysicsDetail
{
namespace
{

constexpr int Rows = 6;

// The rotation that takes `from` onto `to`, as axis times angle (the short way round).
btVector3 RotationBetween(const btQuaternion& from, const btQuaternion& to)
{
    btQuaternion delta = to * from.inverse();
    if (delta.w() < 0.0f)
        delta = -delta;
    const btVector3 axis(delta.x(), delta.y(), delta.z());
    const btScalar sine = axis.length();
    if (sine < 1e-6f)
        return axis * 2.0f; // small angles: the vector part is half the rotation vector
    return axis * (2.0f * btAtan2(sine, delta.w()) / sine);
}

} // namespace

WeldConstraint::WeldConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA,
                               const btTransform& frameInB)
    : btTypedConstraint(FIXED_CONSTRAINT_TYPE, a, b), m_frameInA(frameInA), m_frameInB(frameInB)
{
}

void WeldConstraint::getInfo1(btConstraintInfo1* info)
{
    info->m_numConstraintRows = Rows;
    info->nub = 0;
}

// Each row asks the velocities of A and B along one direction to agree, plus a share of the
// error so that drift is pulled back: J1·v1 + J2·v2 = k·error.
void WeldConstraint::getInfo2(btConstraintInfo2* info)
{
    const btTransform& poseA = m_rbA.getCenterOfMassTransform();
    const btTransform& poseB = m_rbB.getCenterOfMassTransform();
    const btVector3 armA = poseA.getBasis() * m_frameInA.getOrigin();
    const btVector3 armB = poseB.getBasis() * m_frameInB.getOrigin();
    const btVector3 gap = (poseB.getOrigin() + armB) - (poseA.getOrigin() + armA);
    const btVector3 twist =
        RotationBetween((poseA * m_frameInA).getRotation(), (poseB * m_frameInB).getRotation());
    const btScalar k = info->fps * info->erp;
    const int skip = info->rowskip;

    for (int i = 0; i < 3; ++i)
    {
        btVector3 axis(0, 0, 0);
        axis[i] = 1.0f;
        // The anchor: linear velocity plus the arm's sweep.
        const int row = i * skip;
        info->m_J1linearAxis[row + i] = 1.0f;
        info->m_J2linearAxis[row + i] = -1.0f;
        const btVector3 sweepA = armA.cross(axis);
        const btVector3 sweepB = -armB.cross(axis);
        for (int j = 0; j < 3; ++j)
        {
            info->m_J1angularAxis[row + j] = sweepA[j];
            info->m_J2angularAxis[row + j] = sweepB[j];
        }
        info->m_constraintError[row] = k * gap[i];

        // The orientation: angular velocities alone.
        const int turn = (i + 3) * skip;
        info->m_J1angularAxis[turn + i] = 1.0f;
        info->m_J2angularAxis[turn + i] = -1.0f;
        info->m_constraintError[turn] = k * twist[i];
    }
}

} // namespace Engine::PhysicsDetail
