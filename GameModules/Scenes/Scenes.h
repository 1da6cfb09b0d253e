#pragma once
// The entry point of every screen change: callers name the controller type of the scene they
// want and hand it a settings object; they never name scenes by text.
//
//   Scenes::SwitchTo<LobbySceneController, LobbySceneSettings>(std::make_shared<LobbySceneSettings>());
//   Scenes::OpenPopup<MessagePopupController, MessagePopupSettings>(settings);
//
// Requests answer whether they were queued. A controller calls OnSceneControllerLoaded when it comes up
// (SceneController does so).

#include "Engine/Core/Log.h"
#include "GameModules/Scenes/SceneDeclarations.h"
#include "GameModules/Scenes/SceneManagerWrapper.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <concepts>
#include <memory>
#include <string>

namespace Game
{

class Scenes
{
public:
    // The queue owner: a kept object "SceneManager" with a SceneManagerWrapper, made on first
    // use in the current world; the same one afterwards.
    [[nodiscard]] static SceneManagerWrapper& manager();

    template <class TController, std::derived_from<SceneSettings> TSettings>
    static bool SwitchTo(std::shared_ptr<TSettings> sceneSettings, std::string customSceneName = {})
    {
        SceneManagerHelpers::Declare<TController>();
        return manager().SwitchTo(Engine::TypeKeyOf<TController>(), std::move(sceneSettings),
                                  std::move(customSceneName));
    }

    template <class TController, std::derived_from<SceneSettings> TSettings>
    static bool OpenAdditive(std::shared_ptr<TSettings> sceneSettings, std::string customSceneName = {})
    {
        SceneManagerHelpers::Declare<TController>();
        return manager().OpenAdditive(Engine::TypeKeyOf<TController>(), std::move(sceneSettings), false,
                                      std::move(customSceneName));
    }

    template <class TController, std::derived_from<SceneSettings> TSettings>
    static bool OpenPopup(std::shared_ptr<TSettings> sceneSettings, std::string customSceneName = {})
    {
        SceneManagerHelpers::Declare<TController>();
        return manager().OpenPopup(Engine::TypeKeyOf<TController>(), std::move(sceneSettings),
                                   std::move(customSceneName));
    }

    // The settings queued for TController's scene; default ones for a start-up scene opened
    // directly; null (with a warning) for any other scene that was not queued.
    template <class TController, std::derived_from<SceneSettings> TSettings>
    static std::shared_ptr<TSettings> OnSceneControllerLoaded()
    {
        SceneManagerHelpers::Declare<TController>();
        const Engine::TypeKey type = Engine::TypeKeyOf<TController>();
        bool found = false;
        std::shared_ptr<SceneSettings> settings = manager().OnSceneControllerLoaded(type, found);
        if (found)
            return std::dynamic_pointer_cast<TSettings>(settings);
        if (SceneManagerHelpers::IsSceneStartUp(type))
            return std::make_shared<TSettings>();
        Engine::Log::Warning(
            "[Scenes] Scene '" + Engine::ShortTypeName(type) +
            "' was not found in the scenes queue. Did you load it outside of 'Scenes' module?");
        return nullptr;
    }

    [[nodiscard]] static bool NothingToShow();
};

} // namespace Game
