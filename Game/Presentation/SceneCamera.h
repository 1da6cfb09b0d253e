#pragma once
// The placeholder each scene carries: the first one met makes the camera rig from its
// template; every one removes itself, so no scene keeps its placeholder.

#include "Engine/Core/Component.h"
#include "Engine/Scenes/Templates.h"

namespace Game
{

class SceneCamera final : public Engine::Component
{
public:
    Engine::Template globalCameraTemplate; // builds a GlobalCamera

    void Awake() override;
};

} // namespace Game
