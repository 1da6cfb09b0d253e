#pragma once
// Turns a world-space label or sprite so that its front faces the camera.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class Camera;
}

namespace Game
{

class AlwaysFaceCamera final : public Engine::Component
{
public:
    Engine::Ref<Engine::Camera> customCamera;
    bool onlyRotateAroundX = false; // turn only about the object's x axis

    // The custom camera, else the rig's main camera, else the engine's main camera.
    [[nodiscard]] Engine::Camera* cameraToFace() const noexcept;

    // After the cameras have moved for the frame.
    void LateUpdate() override;
};

} // namespace Game
