/*
 * Makes the camera rig from a template if no instance exists yet, then removes its own object,
 * whether or not a rig could be made.
 */
#include "Game/Presentation/SceneCamera.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Game/Presentation/GlobalCamera.h"

namespace Game
{

void SceneCamera::Awake()
{
    if (!GlobalCamera::instance())
    {
        if (globalCameraTemplate)
        {
            Engine::GameObject& rig = Engine::Instantiate(globalCameraTemplate);
            // The rig outlives scene loads, so placeholders in later scenes find the instance and
            // build no second one.
            Engine::KeepAcrossLoads(rig);
            GlobalCamera::SetInstance(rig.GetComponent<GlobalCamera>());
            if (!GlobalCamera::instance())
                Engine::Log::Error("SceneCamera: the rig template '" + globalCameraTemplate.Path() +
                                   "' has no GlobalCamera");
        }
        else
            Engine::Log::Error("SceneCamera: no camera rig template");
    }
    GetGameObject().SetActive(false);
    Engine::Destroy(GetGameObject());
}

} // namespace Game
