#pragma once
// Scales a world-space object by its distance from the camera, so that labels stay readable
// far away.

#include "Engine/Animation/AnimationCurve.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class Camera;
}

namespace Game
{

class ScaleWithCameraDistance final : public Engine::Component
{
public:
    Engine::Ref<Engine::Camera> customCamera; // filled with the resolved camera when empty
    Engine::AnimationCurve scaleToDistance = Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    float minDistance = 0.0f;   // world units: at or below, minScale
    float maxDistance = 100.0f; // world units: at or beyond, maxScale
    float minScale = 1.0f;
    float maxScale = 2.5f;

    [[nodiscard]] float LastDistanceToCamera() const noexcept { return m_distance; }
    [[nodiscard]] float MaxDistance() const noexcept { return maxDistance; }
    // The scale at a distance, from the fields above.
    [[nodiscard]] float ScaleAt(float distance) const noexcept;

    void Awake() override;
    void Update() override;

private:
    float m_distance = 0.0f; // measured in the last frame
};

} // namespace Game
