/*
 * Keeps a ship swinging by a chain of tweens: Init stores the heading and calls Rock, and each
 * finished swing calls Rock again until OnDestroy kills the tween.
 */
#include "Game/Match/RockingBoat.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Game/Match/SimulationConfig.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
float Wrap360(float degrees) noexcept
{
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which would fall outside the
    // half-open range.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}
} // namespace

Engine::Vector3 EulerDegreesOf(const Engine::Quaternion& rotation) noexcept
{
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(rotation);
    // Rounding can push the matrix entry slightly past 1, where asin would give NaN.
    const float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
    float y = 0.0f;
    float z = 0.0f;
    // Beyond about 89.2 degrees of pitch, the arguments of both atan2 calls come close to zero and
    // the angles turn unreliable. The other branch leaves z at 0 and puts the whole turn into y.
    if (std::abs(m[2][1]) < 0.9999f)
    {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    else // looking straight up or down: only y + z or y - z is defined
    {
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

void RockingBoat::Init(std::shared_ptr<const SimulationConfig> config)
{
    m_config = std::move(config);
    // The heading is read once, before the first swing; every later swing aims at this value, so
    // small errors don't add up into a drift.
    m_yAngle = EulerDegreesOf(GetTransform().Rotation()).y;
    Rock();
}

void RockingBoat::Rock()
{
    if (!m_config)
        return;
    const SimulationVisualsConfig& visuals = m_config->visuals;
    const Engine::Vector3 current = EulerDegreesOf(GetTransform().Rotation());
    float x = visuals.rockingBoatXAmplitude * Engine::Random::Value();
    if (current.x > 0.0f)
        x = -x;
    float z = visuals.rockingBoatZAmplitude * Engine::Random::Value();
    if (current.z > 0.0f)
        z = -z;
    const float duration =
        Engine::Random::Range(visuals.rockingBoatIntervalMin, visuals.rockingBoatIntervalMax);
    m_swing = Engine::Tween::Rotate(GetTransform(), Engine::EulerDegrees(x, m_yAngle, z), duration)
                  .SetEase(static_cast<Engine::Ease>(visuals.rockingBoatEase))
                  .OnComplete(
                      [self = Engine::Ref<RockingBoat>(this)]
                      {
                          // The Ref guards against a completion that arrives after the component
                          // is gone.
                          if (self)
                              self->Rock();
                      });
}

void RockingBoat::OnDestroy()
{
    m_swing.Kill();
    Engine::Tween::KillAll(GetTransform());
}

} // namespace Game
