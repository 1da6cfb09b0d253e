#pragma once
// A rigid weld of two bodies: six rows (three for the anchor, three for the orientation) and
// nothing else. Bullet's own fixed constraint is its general six-axis spring joint with every
// axis locked, which costs several times more per step for the same result.

#include <btBulletDynamicsCommon.h>

namespace Engine::PhysicsDetail
{

class WeldConstraint final : public btTypedConstraint
{
public:
    // The frames are where the weld sits in each body's frame; they coincide while it holds.
    WeldConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA, const btTransform& frameInB);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    [[nodiscard]] btScalar getParam(int, int) const override { return 0.0f; }

private:
    btTransform m_frameInA;
    btTransform m_frameInB;
};

} // namespace Engine::PhysicsDetail
