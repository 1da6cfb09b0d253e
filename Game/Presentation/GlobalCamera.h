#pragma once
// The one camera rig of the run: made by the first SceneCamera met, kept across scene loads.
// Every camera look-up of the presentation goes: an assigned camera, else the rig's main
// camera, else the engine's main camera.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class Camera;
}

namespace Game
{

class GlobalCamera final : public Engine::Component
{
public:
    // The live rig, or null. Set by SceneCamera.
    [[nodiscard]] static GlobalCamera* instance() noexcept { return s_instance.Get(); }
    static void SetInstance(GlobalCamera* rig) noexcept { s_instance = rig; }

    [[nodiscard]] Engine::Camera* mainCamera() const noexcept { return m_mainCamera.Get(); }
    // Set by the rig's template before it wakes.
    void SetMainCamera(Engine::Camera* camera) noexcept;

private:
    static inline Engine::Ref<GlobalCamera> s_instance;
    Engine::Ref<Engine::Camera> m_mainCamera;
};

// `custom` when alive, else the rig's main camera, else the engine's main camera; may be null.
[[nodiscard]] Engine::Camera* ResolveCamera(Engine::Camera* custom = nullptr) noexcept;

} // namespace Game
