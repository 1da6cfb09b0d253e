#pragma once
// The first scene of the application: keeps the screen covered from launch (the cover starts
// in its covered state) and moves on to the lobby; the cover goes away once the lobby is up.

#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"

namespace Game
{

struct StartupSceneSettings : SceneSettings
{
};

class StartupSceneController final : public SceneController<StartupSceneController, StartupSceneSettings>
{
public:
    static constexpr const char* SCENE_NAME = "StartupScene";
    static constexpr bool SCENE_START_UP = true;

protected:
    void OnAwake() override;
};

} // namespace Game
