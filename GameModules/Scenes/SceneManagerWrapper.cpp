/*
 * Turns scene requests into engine loads, one at a time. SwitchTo and OpenAdditive each fill a
 * QueuedScene, Enqueue checks and appends it, and TryShowNextScene picks an entry and hands it to
 * StartLoading. A started entry stays in the queue until OnSceneControllerLoaded claims it by
 * controller type or DropFailedLoads removes it. The engine's load and unload notifications,
 * hooked up in Awake, run the decision again, so a request that had to wait gets another chance.
 */
#include "GameModules/Scenes/SceneManagerWrapper.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

#include <algorithm>
#include <stdexcept>

namespace Game
{

SceneManagerWrapper::SceneManagerWrapper()
    : m_sceneNames(&SceneManagerHelpers::GetSceneName),
      m_popupLocations(&SceneManagerHelpers::GetSceneLocations),
      m_priorities(&SceneManagerHelpers::GetScenePriority)
{
}

void SceneManagerWrapper::Awake()
{
    Engine::SceneManager& engine = Engine::SceneManager::Instance();
    m_listenerIds.push_back(
        engine.AddLoadedListener([this](Engine::Scene, Engine::LoadSceneMode) { TryShowNextScene(); }));
    m_listenerIds.push_back(engine.AddUnloadedListener([this](Engine::Scene) { TryShowNextScene(); }));
}

void SceneManagerWrapper::OnDestroy()
{
    // The callbacks capture this, so they have to go while the world lives on. With no world, or
    // one being torn down, the engine is left alone and just the ids are forgotten.
    if (Engine::World* world = Engine::World::TryCurrent(); world && !world->IsTearingDown())
        for (int id : m_listenerIds)
            Engine::SceneManager::Instance().RemoveListener(id);
    m_listenerIds.clear();
}

bool SceneManagerWrapper::SwitchTo(Engine::TypeKey type, std::shared_ptr<SceneSettings> sceneSettings,
                                   std::string customSceneName)
{
    QueuedScene scene{type};
    scene.customSceneName = std::move(customSceneName);
    scene.settings = std::move(sceneSettings);
    scene.loadSceneMode = Engine::LoadSceneMode::Single;
    return Enqueue(std::move(scene));
}

bool SceneManagerWrapper::OpenPopup(Engine::TypeKey type, std::shared_ptr<SceneSettings> sceneSettings,
                                    std::string customSceneName, LocalPhysicsMode localPhysicsMode)
{
    return OpenAdditive(type, std::move(sceneSettings), true, std::move(customSceneName), localPhysicsMode);
}

// asPopup, not the load mode, decides the ranking: an additive request that is not a popup
// competes as a scene change and is not held back by locations or open popups.
bool SceneManagerWrapper::OpenAdditive(Engine::TypeKey type, std::shared_ptr<SceneSettings> sceneSettings,
                                       bool asPopup, std::string customSceneName,
                                       LocalPhysicsMode localPhysicsMode)
{
    QueuedScene scene{type};
    scene.customSceneName = std::move(customSceneName);
    scene.asPopup = asPopup;
    scene.settings = std::move(sceneSettings);
    scene.localPhysicsMode = localPhysicsMode;
    scene.loadSceneMode = Engine::LoadSceneMode::Additive;
    return Enqueue(std::move(scene));
}

bool SceneManagerWrapper::Enqueue(QueuedScene scene)
{
    // The declared name is required even when a custom one is given, because StartLoading throws
    // without it.
    const std::string& declared = m_sceneNames.Get(scene.sceneType);
    if (declared.empty())
    {
        Engine::Log::Error("[Scenes] Scene controller '" + Engine::ShortTypeName(scene.sceneType) +
                           "' doesn't specify scene name!");
        return false;
    }
    // A scene that the engine cannot build would be logged on every later decision forever:
    // it is refused here instead, and the current screen stays as it is.
    const std::string& toLoad = scene.customSceneName.empty() ? declared : scene.customSceneName;
    if (!Engine::SceneManager::IsRegistered(toLoad))
    {
        Engine::Log::Error("[Scenes] Scene '" + toLoad + "' of controller '" +
                           Engine::ShortTypeName(scene.sceneType) +
                           "' is not a registered scene; the request is dropped");
        return false;
    }
    m_scenesToShow.push_back(std::move(scene));
    // The request may start within this call or stay waiting; the true returned below means
    // queued, not loaded.
    TryShowNextScene();
    return true;
}

void SceneManagerWrapper::RefreshOpenScenes()
{
    m_cachedOpenScenes.clear();
    Engine::SceneManager& engine = Engine::SceneManager::Instance();
    for (int i = 0, count = engine.SceneCount(); i < count; ++i)
    {
        const Engine::Scene scene = engine.GetSceneAt(i);
        // A scene still coming up does not count as open, so a popup bound to it waits for a later
        // decision.
        if (scene.IsValid() && scene.IsLoaded())
            m_cachedOpenScenes.push_back(scene.Name());
    }
    // Has to follow the rebuild above, since IsOpen searches the fresh list.
    std::erase_if(m_cachedOpenPopups, [this](const std::string& name) { return !IsOpen(name); });
}

bool SceneManagerWrapper::IsOpen(const std::string& sceneName) const
{
    return std::find(m_cachedOpenScenes.begin(), m_cachedOpenScenes.end(), sceneName) !=
           m_cachedOpenScenes.end();
}

// Compares declared scene names; a location type without a name never matches.
bool SceneManagerWrapper::IsAnyLocationOpen(const std::vector<Engine::TypeKey>& locations)
{
    return std::any_of(locations.begin(), locations.end(),
                       [this](Engine::TypeKey location)
                       {
                           const std::string& name = m_sceneNames.Get(location);
                           return !name.empty() && IsOpen(name);
                       });
}

// One step of a fold over the queue: returns the candidate or the choice so far. With a popup of
// priority 5, then scene changes of priority 0, 2 and 2, the choice goes from the popup (if
// nothing blocks it) to the first scene change, then to the second, and stays there because the
// third only ties.
QueuedScene* SceneManagerWrapper::Choose(QueuedScene& candidate, QueuedScene* previous)
{
    // Loaded but not yet claimed by its controller: passing it over keeps the same request from
    // being loaded twice.
    if (candidate.IsLoadDone())
    {
        Engine::Log::Error("[Scenes] Scene '" + Engine::ShortTypeName(candidate.sceneType) +
                           "' was already loaded but was not deleted from the queue. Que pasa?");
        return previous;
    }
    if (candidate.asPopup)
    {
        if ((previous && !previous->asPopup) || !m_cachedOpenPopups.empty())
            return previous;
        // An empty list means the popup may appear over any scene.
        const std::vector<Engine::TypeKey>& locations = m_popupLocations.Get(candidate.sceneType);
        if (!locations.empty() && !IsAnyLocationOpen(locations))
            return previous;
        if (!previous)
            return &candidate;
    }
    else if (!previous || previous->asPopup)
        return &candidate;
    // Both popups or both scene changes: a strictly higher priority wins, else the older.
    if (previous->asPopup == candidate.asPopup &&
        m_priorities.Get(candidate.sceneType) > m_priorities.Get(previous->sceneType))
        return &candidate;
    return previous;
}

void SceneManagerWrapper::DropFailedLoads()
{
    // A load the engine refused never comes up; keeping it would block nothing but log forever.
    std::erase_if(m_scenesToShow,
                  [](const QueuedScene& scene)
                  {
                      // Entries that have not started have no operation and stay queued.
                      if (!scene.sceneLoadingOperation || !scene.sceneLoadingOperation->IsFaulted())
                          return false;
                      Engine::Log::Error("[Scenes] Loading the scene of '" +
                                         Engine::ShortTypeName(scene.sceneType) +
                                         "' failed; the request is dropped");
                      return true;
                  });
}

void SceneManagerWrapper::TryShowNextScene()
{
    // Keeps a notification arriving mid-decision from starting a nested one, whose DropFailedLoads
    // could erase entries while this pass still holds a pointer into the queue.
    if (m_deciding)
        return;
    m_deciding = true;
    RefreshOpenScenes();
    // Must come before the loop: erasing shifts the vector's elements, and choice points at one of
    // them.
    DropFailedLoads();
    QueuedScene* choice = nullptr;
    bool loading = false;
    for (QueuedScene& candidate : m_scenesToShow)
    {
        choice = Choose(candidate, choice);
        // A running entry may itself become the choice; this flag stops it from being started
        // again. The whole queue is walked because the running load can sit anywhere in it.
        loading = loading || candidate.IsLoading();
    }
    if (!loading && choice)
        StartLoading(*choice);
    m_deciding = false;
}

void SceneManagerWrapper::StartLoading(QueuedScene& scene)
{
    const std::string& declared = m_sceneNames.Get(scene.sceneType);
    if (declared.empty())
        throw std::logic_error("No scene name specified for scene " + Engine::ShortTypeName(scene.sceneType) +
                               "!");
    const std::string& name = scene.customSceneName.empty() ? declared : scene.customSceneName;
    // Storing the operation is what marks the entry as started; IsLoading, IsLoadDone,
    // DropFailedLoads and OnSceneControllerLoaded all rely on it.
    scene.sceneLoadingOperation = Engine::SceneManager::Instance().LoadSceneAsync(name, scene.loadSceneMode);
}

std::shared_ptr<SceneSettings> SceneManagerWrapper::OnSceneControllerLoaded(Engine::TypeKey type, bool& found)
{
    found = false;
    // Requiring an operation skips requests still waiting. With two requests for one type, the
    // first started and the second not, the first is claimed and the second keeps its place. The
    // load need not have completed.
    auto it = std::find_if(m_scenesToShow.begin(), m_scenesToShow.end(),
                           [&](const QueuedScene& scene)
                           { return scene.sceneType == type && scene.sceneLoadingOperation; });
    if (it == m_scenesToShow.end())
        return nullptr;
    // Lets the caller tell a request queued with null settings from no request at all.
    found = true;
    // The scene actually loaded: a popup from a custom scene is open under that name.
    if (it->asPopup)
        m_cachedOpenPopups.push_back(it->customSceneName.empty() ? m_sceneNames.Get(type)
                                                                 : it->customSceneName);
    // Taken out before the erase destroys the entry.
    std::shared_ptr<SceneSettings> settings = std::move(it->settings);
    m_scenesToShow.erase(it);
    return settings;
}

} // namespace Game
