#pragma once
// The owner of the scene queue, a component on the kept "SceneManager" object. Requests name
// a controller type; the queue loads one scene at a time, hands each controller the settings
// its requester prepared, shows popups over the current scene one at a time (only while one
// of their location scenes is open) and ranks waiting requests by priority.
//
// Deciding what to show (after every request and every scene load or unload):
//   1. refresh the open scenes, forget popups that are no longer open;
//   2. walk the queue oldest first, keeping a choice: scene changes before popups, a popup
//      only while no popup is open and one of its locations is open, a strictly higher
//      priority beats an older request;
//   3. start the choice unless a load is still running (it blocks all others).

#include "Engine/Async/Task.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/TypeInfo.h"
#include "Engine/Scenes/SceneManager.h"
#include "GameModules/Scenes/SceneDeclarations.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Game
{

// The new scene's physics: shared with the other scenes (the only mode this engine has).
enum class LocalPhysicsMode
{
    None,
};

struct QueuedScene
{
    explicit QueuedScene(Engine::TypeKey type) : sceneType(type) {}

    Engine::TypeKey sceneType;
    std::string customSceneName; // when not empty, loaded instead of the declared scene
    bool asPopup = false;
    std::shared_ptr<SceneSettings> settings;
    LocalPhysicsMode localPhysicsMode = LocalPhysicsMode::None;
    Engine::LoadSceneMode loadSceneMode = Engine::LoadSceneMode::Single;
    std::optional<Engine::Task<Engine::Scene>> sceneLoadingOperation; // set once loading started

    [[nodiscard]] bool IsLoading() const noexcept
    {
        return sceneLoadingOperation && !sceneLoadingOperation->IsCompleted();
    }
    [[nodiscard]] bool IsLoadDone() const noexcept
    {
        return sceneLoadingOperation && sceneLoadingOperation->IsCompleted();
    }
};

class SceneManagerWrapper final : public Engine::Component
{
public:
    SceneManagerWrapper();

    // Each request answers whether it was queued (a type without a scene, or a scene the
    // engine does not know, is logged and refused).
    // Queue a single-mode load that replaces every open scene.
    bool SwitchTo(Engine::TypeKey type, std::shared_ptr<SceneSettings> sceneSettings,
                  std::string customSceneName = {});
    // Queue an additive popup.
    bool OpenPopup(Engine::TypeKey type, std::shared_ptr<SceneSettings> sceneSettings,
                   std::string customSceneName = {},
                   LocalPhysicsMode localPhysicsMode = LocalPhysicsMode::None);
    // Queue an additive load, a popup or not.
    bool OpenAdditive(Engine::TypeKey type, std::shared_ptr<SceneSettings> sceneSettings, bool asPopup,
                      std::string customSceneName = {},
                      LocalPhysicsMode localPhysicsMode = LocalPhysicsMode::None);
    // Claims the oldest started request for `type`: its settings (null when there is none;
    // the caller decides about defaults). `found` tells whether a request was claimed.
    std::shared_ptr<SceneSettings> OnSceneControllerLoaded(Engine::TypeKey type, bool& found);

    [[nodiscard]] bool nothingToShow() const noexcept { return m_scenesToShow.empty(); }
    [[nodiscard]] const std::vector<QueuedScene>& QueuedScenes() const noexcept { return m_scenesToShow; }
    [[nodiscard]] const std::vector<std::string>& OpenPopups() const noexcept { return m_cachedOpenPopups; }
    // Shows the next scene if nothing blocks it; run by the manager itself on every change.
    void TryShowNextScene();

    void Awake() override;
    void OnDestroy() override;

private:
    bool Enqueue(QueuedScene scene);
    void RefreshOpenScenes();
    [[nodiscard]] QueuedScene* Choose(QueuedScene& candidate, QueuedScene* previous);
    [[nodiscard]] bool IsAnyLocationOpen(const std::vector<Engine::TypeKey>& locations);
    [[nodiscard]] bool IsOpen(const std::string& sceneName) const;
    void StartLoading(QueuedScene& scene);
    void DropFailedLoads();

    std::vector<QueuedScene> m_scenesToShow; // oldest first
    std::vector<std::string> m_cachedOpenScenes;
    std::vector<std::string> m_cachedOpenPopups;
    SceneAttributesCache<std::string> m_sceneNames;
    SceneAttributesCache<std::vector<Engine::TypeKey>> m_popupLocations;
    SceneAttributesCache<int> m_priorities;
    std::vector<int> m_listenerIds;
    bool m_deciding = false; // a decision in progress; notifications during it wait for the next
};

} // namespace Game
