#pragma once
// The physics system of a world: Bullet's dynamics world, the bodies, colliders and joints
// registered by their components, the per-step synchronisation with transforms and the
// contact callbacks. Created by the world on first use (`World::GetSystem<PhysicsWorld>()`).
//
// One fixed step: (1) moved transforms in, gravity switches; (2) one Bullet step of `dt`;
// (3) drag; (4) simulated poses out to transforms; (5) contacts: enter, stay and exit for
// collisions and triggers, delivered to both sides.
//
// Contact rules: a collision needs at least one non-kinematic body on either side; a
// trigger overlap needs at least one body (kinematic ones count); two triggers never
// report each other.

#include "Engine/Core/World.h"
#include "Engine/Physics/Physics.h"

#include <memory>

namespace Engine
{

namespace PhysicsDetail
{
class Simulation;
}

class PhysicsWorld final : public ISystem
{
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;

    [[nodiscard]] Vector3 Gravity() const noexcept;
    void SetGravity(const Vector3& gravity);

    // What the simulation holds, for diagnostics and tests.
    [[nodiscard]] int BodyCount() const noexcept;
    [[nodiscard]] int ColliderCount() const noexcept;
    [[nodiscard]] int JointCount() const noexcept;
    [[nodiscard]] int TouchingPairCount() const noexcept;

    // Bullet's side; only the sources of Engine/Physics can use it.
    [[nodiscard]] PhysicsDetail::Simulation& Detail() noexcept { return *m_simulation; }

private:
    std::unique_ptr<PhysicsDetail::Simulation> m_simulation;
};

} // namespace Engine
