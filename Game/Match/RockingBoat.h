#pragma once
// Rocks a docked ship gently: swing after swing to random tilts about x and z, keeping its
// heading.

#include "Engine/Core/Component.h"
#include "Engine/Tween/Tween.h"

#include <memory>

namespace Game
{

struct SimulationConfig;

class RockingBoat final : public Engine::Component
{
public:
    // Keeps the current heading and starts rocking.
    void Init(std::shared_ptr<const SimulationConfig> config);
    // One swing to a new random tilt; the next swing starts when it completes.
    void Rock();

    [[nodiscard]] float Heading() const noexcept { return m_yAngle; }
    [[nodiscard]] bool IsRocking() const noexcept { return m_swing.IsActive(); }

    void OnDestroy() override;

private:
    std::shared_ptr<const SimulationConfig> m_config;
    Engine::Tween m_swing;
    float m_yAngle = 0.0f; // heading in degrees, kept while rocking
};

// Euler angles (x, y, z) in degrees, each in [0, 360), in the order EulerDegrees applies them.
[[nodiscard]] Engine::Vector3 EulerDegreesOf(const Engine::Quaternion& rotation) noexcept;

} // namespace Game
