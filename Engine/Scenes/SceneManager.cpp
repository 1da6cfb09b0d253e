/*
 * Queues scene loads and unloads and carries them out in EarlyUpdate, in the order they were asked
 * for. Each request holds a completion source whose task the caller gets at once; RunLoad or
 * RunUnload settles it later. Builders live in a program-wide registry, while the queue and the
 * listeners belong to one manager and its world. Scene handles carry just an id and look it up in
 * the current world on each call.
 */
#include "Engine/Scenes/SceneManager.h"

#include "Engine/Core/Log.h"

#include <map>
#include <stdexcept>

namespace Engine
{
namespace
{
// std::less<> lets a string_view be looked up without making a string.
std::map<std::string, SceneBuilder, std::less<>>& Registry()
{
    static std::map<std::string, SceneBuilder, std::less<>> registry;
    return registry;
}
} // namespace

bool Scene::IsValid() const
{
    return World::Current().GetScene(id) != nullptr;
}

bool Scene::IsLoaded() const
{
    const SceneRecord* record = World::Current().GetScene(id);
    return record && record->isLoaded;
}

std::string Scene::Name() const
{
    const SceneRecord* record = World::Current().GetScene(id);
    return record ? record->name : std::string();
}

void Scene::GetRootObjects(std::vector<GameObject*>& out) const
{
    World::Current().GetRootObjects(id, out);
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneBuilder builder)
{
    Registry()[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name)
{
    return Registry().find(name) != Registry().end();
}

SceneManager& SceneManager::Instance()
{
    return World::Current().GetSystem<SceneManager>();
}

Task<Scene> SceneManager::LoadSceneAsync(std::string name, LoadSceneMode mode)
{
    Operation operation;
    operation.isLoad = true;
    operation.name = std::move(name);
    operation.mode = mode;
    operation.loaded = std::make_shared<TaskCompletionSource<Scene>>();
    // Taken before the operation moves into the queue. Nothing is checked here: an unknown name
    // shows only when the operation runs.
    Task<Scene> task = operation.loaded->GetTask();
    m_queue.push_back(std::move(operation));
    return task;
}

Task<void> SceneManager::UnloadSceneAsync(Scene scene)
{
    Operation operation;
    operation.isLoad = false;
    operation.scene = scene;
    operation.unloaded = std::make_shared<TaskCompletionSource<void>>();
    Task<void> task = operation.unloaded->GetTask();
    m_queue.push_back(std::move(operation));
    return task;
}

int SceneManager::SceneCount() const
{
    int count = 0;
    for (const auto& s : m_world->Scenes())
        if (!s.keepsAcrossLoads)
            ++count;
    return count;
}

Scene SceneManager::GetSceneAt(int index) const
{
    int i = 0;
    // The index advances only on scenes that count, as && skips i++ for kept ones: with kept, A,
    // B, index 1 gives B. An index out of range gives a default handle.
    for (const auto& s : m_world->Scenes())
        if (!s.keepsAcrossLoads && i++ == index)
            return {s.id};
    return {};
}

Scene SceneManager::GetSceneByName(std::string_view name) const
{
    for (const auto& s : m_world->Scenes())
        if (!s.keepsAcrossLoads && s.name == name)
            return {s.id};
    return {};
}

int SceneManager::AddLoadedListener(LoadedListener listener)
{
    // Both listener lists draw ids from one counter, so an id names a single listener and
    // RemoveListener can search both lists.
    m_loadedListeners.emplace_back(m_nextListenerId, std::move(listener));
    return m_nextListenerId++;
}

int SceneManager::AddUnloadedListener(UnloadedListener listener)
{
    m_unloadedListeners.emplace_back(m_nextListenerId, std::move(listener));
    return m_nextListenerId++;
}

void SceneManager::RemoveListener(int id)
{
    std::erase_if(m_loadedListeners, [&](const auto& l) { return l.first == id; });
    std::erase_if(m_unloadedListeners, [&](const auto& l) { return l.first == id; });
}

void SceneManager::EarlyUpdate()
{
    // Operations asked for during this frame's work run on the next frame.
    std::vector<Operation> batch;
    // Swapping leaves m_queue empty for requests made by builders and listeners while the batch
    // runs; pushing into the vector being iterated could invalidate the loop.
    batch.swap(m_queue);
    for (Operation& operation : batch)
    {
        if (operation.isLoad)
            RunLoad(operation);
        else
            RunUnload(operation);
    }
}

// The scene is marked as not loaded before it closes, and listeners are told afterwards. They can
// compare the handle with one they kept, but should not expect to read the scene through it.
void SceneManager::CloseWithNotice(Scene scene)
{
    m_world->SetSceneLoaded(scene.id, false);
    m_world->CloseScene(scene.id);
    // A copy, so a listener may add or remove listeners during the calls; such changes count from
    // the next notice.
    const auto listeners = m_unloadedListeners;
    for (const auto& [id, listener] : listeners)
        listener(scene);
}

void SceneManager::RunLoad(Operation& operation)
{
    auto it = Registry().find(operation.name);
    // Checked before anything closes, so a mistyped name in Single mode leaves the open scenes as
    // they were.
    if (it == Registry().end())
    {
        Log::Error("[Scenes] no scene is registered as \"" + operation.name + "\"");
        operation.loaded->SetException(
            std::make_exception_ptr(std::invalid_argument("unknown scene \"" + operation.name + "\"")));
        return;
    }
    if (operation.mode == LoadSceneMode::Single)
    {
        // Ids are gathered first because closing scenes, and the listeners it calls, can change
        // the list being walked.
        std::vector<int> open;
        for (const auto& s : m_world->Scenes())
            if (!s.keepsAcrossLoads)
                open.push_back(s.id);
        for (int id : open)
            CloseWithNotice({id});
    }
    // Used for Additive alone. With scene 3 active and the new one numbered 5, 5 is active during
    // the build and 3 again after it.
    const int previousActive = m_world->ActiveSceneId();
    const Scene scene{m_world->CreateScene(operation.name)};
    m_world->SetSceneLoaded(scene.id, true);
    m_world->SetActiveScene(scene.id); // new objects land in the scene being built
    try
    {
        // A copy, so registering the same name again from inside the builder does not replace the
        // function while it runs.
        const SceneBuilder builder = it->second;
        m_world->BuildGroup([&] { builder(scene); });
    }
    catch (...)
    {
        // A builder's exception ends here: the scene stays open, listeners are still called and
        // the task still gets its scene.
        Log::Exception(std::current_exception(), "[Scenes] building \"" + operation.name + "\"");
    }
    // The earlier scene may be gone by now; the new one then stays active.
    if (operation.mode == LoadSceneMode::Additive && m_world->GetScene(previousActive))
        m_world->SetActiveScene(previousActive);
    const auto listeners = m_loadedListeners;
    for (const auto& [id, listener] : listeners)
        listener(scene, operation.mode);
    // Set after the listeners have run, so their work is done before the task has its result.
    operation.loaded->SetResult(scene);
}

void SceneManager::RunUnload(Operation& operation)
{
    const SceneRecord* record = m_world->GetScene(operation.scene.id);
    // Looked up when the operation runs, so of two unloads queued for one scene the second fails
    // here. The scene of kept objects is refused as well.
    if (!record || record->keepsAcrossLoads)
    {
        operation.unloaded->SetException(std::make_exception_ptr(std::invalid_argument("scene is not open")));
        return;
    }
    CloseWithNotice(operation.scene);
    operation.unloaded->SetResult();
}

} // namespace Engine
