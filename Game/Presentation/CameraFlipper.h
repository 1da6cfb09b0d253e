#pragma once
// Mirrors the picture of chosen cameras left to right at render time and announces every
// change on the game event bus. The flipped state is process-wide: membership of the list.

#include "Engine/Core/Object.h"

#include <vector>

namespace Engine
{
class Camera;
}

namespace Game
{

class CameraFlipper
{
public:
    // Posted on the game bus after every change of a camera's state.
    struct OnFlipped
    {
        Engine::Ref<Engine::Camera> camera;
    };

    [[nodiscard]] static bool IsFlipped(const Engine::Camera* camera) noexcept;
    // IsFlipped of the rig's main camera when there is a rig, else of the engine's main camera.
    [[nodiscard]] static bool IsGlobalCameraFlipped() noexcept;
    // Toggles the camera's state and posts OnFlipped.
    static void Flip(Engine::Camera& camera);
    // Flips only when the state differs.
    static void SetFlipped(Engine::Camera& camera, bool flipped);
    // Installs the render hooks once per process; Flip calls it.
    static void LateInitialize();
    [[nodiscard]] static bool IsInitialised() noexcept { return s_initialised; }

    // The mirror: the computed projection with view-space x negated.
    [[nodiscard]] static bool MirrorsProjection(const Engine::Camera& camera) noexcept;

private:
    static void BeforeRender(Engine::Camera& camera);
    static void AfterRender(Engine::Camera& camera);

    static inline bool s_initialised = false;
    // Destroyed cameras stay (their Refs test false), so they can never match a new camera.
    static inline std::vector<Engine::Ref<Engine::Camera>> s_flippedCameras;
};

} // namespace Game
