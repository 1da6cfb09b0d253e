/*
 * Builds the rig in a template callback: a root with the GlobalCamera component, and a camera and
 * a sun as its children. The rig component is added first and receives the camera's pointer once
 * the camera is configured.
 */
#include "Game/Presentation/CameraRig.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Presentation/GlobalCamera.h"
#include "Game/Presentation/MatchVisuals.h"

namespace Game::CameraRig
{

void Register(const Settings& settings)
{
    // The settings are captured by value, since the callback can run after the caller's object is
    // gone.
    Engine::Templates::Register(
        GLOBAL_CAMERA,
        [settings](Engine::GameObject& root)
        {
            auto& rig = root.AddComponent<GlobalCamera>();
            Engine::GameObject& cameraObject = Engine::GameObject::Create("MainCamera", &root.GetTransform());
            cameraObject.GetTransform().SetPosition(settings.position);
            // LookRotation is given a direction, not a point: the defaults yield (0, -27, 25),
            // about 47 degrees below the horizontal.
            cameraObject.GetTransform().SetRotation(
                Engine::LookRotation(settings.target - settings.position));
            auto& camera = cameraObject.AddComponent<Engine::Camera>();
            camera.SetMain(true);
            camera.SetFieldOfView(settings.fieldOfView);
            camera.SetClipPlanes(0.3f, 300.0f);
            camera.SetBackgroundColor(Visuals::Palette::Sky);
            rig.SetMainCamera(&camera);

            Engine::GameObject& sun = Engine::GameObject::Create("Sun", &root.GetTransform());
            sun.GetTransform().SetRotation(Engine::LookRotation(settings.sunDirection));
            sun.AddComponent<Engine::Light>().SetIntensity(1.0f);
        });
}

} // namespace Game::CameraRig
