#pragma once
// The camera rig template: a perspective camera behind the local player's side looking down
// the strip towards the enemy (+z), and the sun.

#include "Engine/Core/Math.h"

namespace Game::CameraRig
{

inline constexpr const char* GLOBAL_CAMERA = "GlobalCamera";

struct Settings
{
    Engine::Vector3 position{0.0f, 27.0f, -30.0f};
    Engine::Vector3 target{0.0f, 0.0f, -5.0f};
    float fieldOfView = 50.0f; // degrees, vertical
    Engine::Vector3 sunDirection{0.35f, -1.0f, 0.55f};
};

// Registers the rig under GLOBAL_CAMERA.
void Register(const Settings& settings = {});

} // namespace Game::CameraRig
