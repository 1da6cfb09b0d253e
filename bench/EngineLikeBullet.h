#pragma once
// Bullet set up the way Engine/Physics sets it up, for baselines that do the engine's work
// without the engine: the engine's broadphase (or another, to compare), its solver
// iterations, Bullet's own solver, no continuous-collision pass, no motion states, no
// gyroscopic term, no Bullet damping, gravity applied per body by the caller, bounds
// refreshed for moving bodies only, bodies that never sleep and the engine's friction.

#include "Engine/Physics/PhysicsDetail.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace Bench
{

// Bullet's world without the continuous-collision pass, which the engine's world leaves out
// too (no body asks for it; Bullet would integrate every body once more per step).
class NoContinuousWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override {}
};

// NoContinuousWorld plus the shortcuts the engine's world takes past Bullet's own step, each
// leaving every bit as it was: no damping of bodies without any (powf(1, dt) = 1), no adding of
// a zero gravity, no walk for motion states nobody has, no sleep bookkeeping for bodies that
// may not sleep, bounds of boxes, spheres and compounds worked out without Bullet's calls
// around them. A baseline with them shows what is left of the engine's own overhead.
class ShortcutWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void synchronizeMotionStates() override {}
    void updateAabbs() override
    {
        for (int i = 0; i < m_collisionObjects.size(); ++i)
            if (m_forceUpdateAllAabbs || m_collisionObjects[i]->isActive())
                Engine::PhysicsDetail::RefreshBounds(*this, *m_collisionObjects[i]);
    }
    void applyGravity() override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive() && !body->getGravity().isZero())
                body->applyGravity();
        }
    }

protected:
    void createPredictiveContacts(btScalar) override {}
    void predictUnconstraintMotion(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject())
                continue;
            if (body->getLinearDamping() != 0.0f || body->getAngularDamping() != 0.0f)
                body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
    void updateActivationState(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getActivationState() != DISABLE_DEACTIVATION)
            {
                btDiscreteDynamicsWorld::updateActivationState(timeStep);
                return;
            }
    }
};

template <class Broadphase = Engine::PhysicsDetail::SweepBroadphase, class World = NoContinuousWorld>
struct EngineLikeBullet
{
    static constexpr float FRICTION = 0.6f; // what Engine/Physics gives every body

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> fixed;

    EngineLikeBullet()
    {
        world.setGravity(btVector3(0, 0, 0));
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = Engine::PhysicsDetail::SolverIterations;
    }
    ~EngineLikeBullet()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        for (auto& object : fixed)
            world.removeCollisionObject(object.get());
    }
    EngineLikeBullet(const EngineLikeBullet&) = delete;
    EngineLikeBullet& operator=(const EngineLikeBullet&) = delete;

    btRigidBody& AddBody(btCollisionShape& shape, float mass, const btVector3& position)
    {
        btVector3 inertia(0, 0, 0);
        shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_friction = FRICTION;
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(position);
        auto body = std::make_unique<btRigidBody>(info);
        body->setFlags((body->getFlags() | BT_DISABLE_WORLD_GRAVITY) &
                       ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        body->setDamping(0.0f, 0.0f);
        world.addRigidBody(body.get());
        body->forceActivationState(DISABLE_DEACTIVATION);
        bodies.push_back(std::move(body));
        return *bodies.back();
    }

    // A collider without a body, as the engine keeps a static one.
    void AddFixed(btCollisionShape& shape, const btVector3& position)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin(position);
        object->setWorldTransform(pose);
        object->setFriction(FRICTION);
        world.addCollisionObject(object.get());
        fixed.push_back(std::move(object));
    }
};

} // namespace Bench
