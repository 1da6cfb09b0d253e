#pragma once
// Pins an interface element to the screen point of a world position (its own object's, or a
// target's), so that bars and numbers float over ships. Hidden while the point is behind
// the camera.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"

namespace Engine
{
class Camera;
}

namespace Game
{

class ScreenAnchor final : public Engine::Component
{
public:
    static constexpr Engine::Vector2 OFF_SCREEN{-100000.0f, -100000.0f}; // canvas units

    Engine::Ref<Engine::Transform> target; // empty: the nearest ancestor without a rectangle
    Engine::Vector3 worldOffset{0.0f};
    Engine::Ref<Engine::Camera> customCamera;

    [[nodiscard]] bool IsOnScreen() const noexcept { return m_onScreen; }

    void Awake() override;
    // After the cameras and bodies have moved.
    void LateUpdate() override;

private:
    bool m_onScreen = false;
};

} // namespace Game
