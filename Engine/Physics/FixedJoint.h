#pragma once
// Holds this object's body fixed to another body, as they are placed when connected. A body
// without solid colliders fixed to a simulated body rides on it: the two move as one body of
// their joint mass, with forces on either acting where they are applied, and nothing to solve.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{

class Rigidbody;

namespace PhysicsDetail
{
struct JointState;
class Simulation;
} // namespace PhysicsDetail

class FixedJoint final : public Component
{
public:
    FixedJoint() = default;
    ~FixedJoint() override;

    // Null connects to the world at the current pose.
    void SetConnectedBody(Rigidbody* body);
    [[nodiscard]] Rigidbody* ConnectedBody() const noexcept { return m_connected.Get(); }
    // A joint whose force exceeds this breaks (and is destroyed); infinity by default.
    void SetBreakForce(float force);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class PhysicsDetail::Simulation;
    Ref<Rigidbody> m_connected;
    float m_breakForce = 0.0f; // 0: never breaks
    PhysicsDetail::JointState* m_state = nullptr;
};

} // namespace Engine
