#pragma once
// Scenes registered by name with a function that builds their objects, loaded over frames
// (single or additive), unloaded, with loaded / unloaded notifications and an active scene.

#include "Engine/Async/Task.h"
#include "Engine/Core/World.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

enum class LoadSceneMode
{
    Single,
    Additive,
};

// A handle to a scene of the world; invalid once the scene is closed.
struct Scene
{
    int id = 0;

    [[nodiscard]] bool IsValid() const;
    [[nodiscard]] bool IsLoaded() const;
    [[nodiscard]] std::string Name() const;
    void GetRootObjects(std::vector<GameObject*>& out) const;
    friend bool operator==(const Scene&, const Scene&) = default;
};

using SceneBuilder = std::function<void(Scene scene)>;

class SceneManager final : public ISystem
{
public:
    using LoadedListener = std::function<void(Scene, LoadSceneMode)>;
    using UnloadedListener = std::function<void(Scene)>;

    explicit SceneManager(World& world) : m_world(&world) {}
    ~SceneManager() override;

    // Scene definitions are code: registered once for the whole program.
    static void Register(std::string name, SceneBuilder builder);
    [[nodiscard]] static bool IsRegistered(std::string_view name);

    // The manager of the current world.
    [[nodiscard]] static SceneManager& Instance();

    // Loads on the next frame; the task completes when the scene is built and woken.
    // An unknown name is logged and the task fails.
    Task<Scene> LoadSceneAsync(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
    Task<void> UnloadSceneAsync(Scene scene);

    [[nodiscard]] Scene GetActiveScene() const { return {m_world->ActiveSceneId()}; }
    bool SetActiveScene(Scene scene) { return m_world->SetActiveScene(scene.id); }
    // Open scenes, the one of objects kept across loads excepted.
    [[nodiscard]] int SceneCount() const;
    [[nodiscard]] Scene GetSceneAt(int index) const;
    [[nodiscard]] Scene GetSceneByName(std::string_view name) const;

    int AddLoadedListener(LoadedListener listener);
    int AddUnloadedListener(UnloadedListener listener);
    void RemoveListener(int id);

    void EarlyUpdate() override;
    [[nodiscard]] int Order() const override { return -100; }

private:
    struct Operation
    {
        bool isLoad = true;
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        Scene scene;
        std::shared_ptr<TaskCompletionSource<Scene>> loaded;
        std::shared_ptr<TaskCompletionSource<void>> unloaded;
    };

    void RunLoad(Operation& operation);
    void RunUnload(Operation& operation);
    void CloseWithNotice(Scene scene);

    World* m_world;
    std::vector<Operation> m_queue;
    std::vector<std::pair<int, LoadedListener>> m_loadedListeners;
    std::vector<std::pair<int, UnloadedListener>> m_unloadedListeners;
    int m_nextListenerId = 1;
};

} // namespace Engine
