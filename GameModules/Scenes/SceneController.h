#pragma once
// The base of every scene controller: a component of the scene's controller object that, when
// it comes up (before the scene's first frame), takes the settings its requester queued and
// then runs the concrete controller's set-up, OnAwake.
//
//   class LobbySceneController final : public SceneController<LobbySceneController, LobbySceneSettings>
//   {
//   public:
//       static constexpr const char* SCENE_NAME = "LobbyScene";
//       static constexpr bool SCENE_START_UP = true;
//   protected:
//       void OnAwake() override;
//   };

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Scenes/SceneManager.h"
#include "GameModules/Scenes/Scenes.h"

#include <memory>

namespace Game
{

template <class TController, std::derived_from<SceneSettings> TSettings>
class SceneController : public Engine::Component
{
public:
    using Settings = TSettings;

    // The settings this scene was opened with; default ones (with a warning) when none came.
    [[nodiscard]] TSettings& settings()
    {
        if (!m_settings)
        {
            Engine::Log::Warning("Settings for '" + Engine::ShortTypeNameOf<TController>() +
                                 "' were not set, using default value...");
            m_settings = std::make_shared<TSettings>();
        }
        return *m_settings;
    }

    // Closes this controller's scene (a popup closes itself this way); the scene manager then
    // shows what waits.
    void UnloadScene()
    {
        const std::string name = SceneManagerHelpers::GetSceneName(Engine::TypeKeyOf<TController>());
        Engine::SceneManager& engine = Engine::SceneManager::Instance();
        // The scene this controller lives in, also when it came from a custom scene file.
        Engine::Scene scene{GetGameObject().SceneId()};
        if (!scene.IsValid())
            scene = engine.GetSceneByName(name);
        if (scene.IsValid()) [[maybe_unused]]
            auto unloading = engine.UnloadSceneAsync(scene);
    }

    void Awake() final
    {
        m_settings = Scenes::OnSceneControllerLoaded<TController, TSettings>();
        OnAwake();
    }

protected:
    // The concrete controller's set-up; runs once, after the settings arrived.
    virtual void OnAwake() {}

    std::shared_ptr<TSettings> m_settings;
};

} // namespace Game
