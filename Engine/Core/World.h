#pragma once
// The world: every game object, the scenes they belong to, the systems (physics, coroutines,
// interface events, rendering) and the order of one frame:
//   1. platform events (delivered before Tick)   2. EarlyUpdate of systems (interface events)
//   3. Start of newly enabled components          4. fixed steps: FixedUpdate, then systems' fixed step
//   5. Update, then systems' update (coroutines, tweens)   6. LateUpdate
//   7. deferred destructions                      8. systems' render

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/TypeInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine
{

// A part of the engine that takes part in the frame. Systems are owned by the world.
class ISystem
{
public:
    virtual ~ISystem() = default;
    virtual void EarlyUpdate() {}
    virtual void FixedStep(float dt) {}
    virtual void AfterUpdate() {}
    virtual void AfterLateUpdate() {}
    virtual void Render() {}
    // Called right before a game object's memory is released (its handles are already cleared).
    virtual void OnObjectReleased(GameObject&) {}
    // Lower runs first within each step.
    [[nodiscard]] virtual int Order() const { return 0; }
};

struct SceneRecord
{
    int id = 0;
    std::string name;
    bool isLoaded = false;
    bool keepsAcrossLoads = false; // the scene of objects kept across scene loads
};

class World
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code is running in; there is one at a time.
    [[nodiscard]] static World& Current();
    [[nodiscard]] static World* TryCurrent() noexcept;

    // ---- Objects
    GameObject& CreateObject(std::string_view name, Transform* parent = nullptr);
    // Builds an object tree with `build` and only then runs Awake and OnEnable of its active
    // components, so that a template's parts can find each other. Until then the block pool
    // carves what is made next to each other (a group; see BlockPool.h).
    GameObject& BuildObject(const std::function<void(GameObject&)>& build, Transform* parent,
                            const Vector3& position, const Quaternion& rotation, std::string_view name);
    // Runs `build` (which creates objects) and only then wakes what it created: how a scene
    // is built.
    void BuildGroup(const std::function<void()>& build);
    // A game object or a component, at the end of the frame or `delay` game seconds later.
    void Destroy(Object& object, float delay = 0.0f);
    void DestroyImmediate(Object& object);
    void KeepAcrossLoads(GameObject& object);
    [[nodiscard]] size_t ObjectCount() const noexcept;
    // The first object with that name that is active in the hierarchy, or null.
    [[nodiscard]] GameObject* Find(std::string_view name) const;
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const
    {
        for (Component* c : m_behaviours)
            if (c && !c->m_destroyed && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* typed = dynamic_cast<T*>(c))
                    out.push_back(typed);
    }
    template <class T> [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const
    {
        for (Component* c : m_behaviours)
            if (c && !c->m_destroyed && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* typed = dynamic_cast<T*>(c))
                    return typed;
        return nullptr;
    }
    // Root objects of one scene, in creation order.
    void GetRootObjects(int sceneId, std::vector<GameObject*>& out) const;

    // ---- Frame
    // Runs steps 2 to 8 of one frame; `realDeltaSeconds` is the real time since the last one.
    void Tick(double realDeltaSeconds);
    // Real time that passed outside the frame loop (the application was in the background).
    void AdvanceRealtime(double seconds) noexcept { m_time.realtimeSinceStartup += seconds; }
    void NotifyApplicationPause(bool paused);
    void NotifyApplicationQuit();
    // True while the world's destructor takes every object down (systems stay quiet then).
    [[nodiscard]] bool IsTearingDown() const noexcept { return m_tearingDown; }
    [[nodiscard]] const TimeState& GetTime() const noexcept { return m_time; }
    [[nodiscard]] TimeState& MutableTime() noexcept { return m_time; }

    // ---- Systems
    template <class T> T& GetSystem()
    {
        if (T* existing = FindSystem<T>())
            return *existing;
        auto system = std::make_unique<T>(*this);
        T& result = *system;
        AddSystem(TypeKeyOf<T>(), std::move(system));
        return result;
    }
    template <class T> [[nodiscard]] T* FindSystem() const
    {
        auto it = m_systemsByType.find(TypeKeyOf<T>());
        return it == m_systemsByType.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- Scenes (the bookkeeping; loading lives in Engine/Scenes)
    int CreateScene(std::string name);
    void CloseScene(int sceneId); // destroys its objects at once and forgets it
    [[nodiscard]] const SceneRecord* GetScene(int sceneId) const noexcept;
    [[nodiscard]] const std::vector<SceneRecord>& Scenes() const noexcept { return m_scenes; }
    [[nodiscard]] int ActiveSceneId() const noexcept { return m_activeSceneId; }
    bool SetActiveScene(int sceneId);
    [[nodiscard]] int KeptSceneId() const noexcept { return m_keptSceneId; }
    void SetSceneLoaded(int sceneId, bool loaded);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void AddSystem(TypeKey type, std::unique_ptr<ISystem> system);
    void RegisterComponent(Component& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void SetComponentEnabled(Component& component, bool enabled);
    [[nodiscard]] std::vector<GameObject*> TakeObjectList();
    void ReturnObjectList(std::vector<GameObject*>&& list);
    void RefreshHierarchy(GameObject& object);
    void UpdateHierarchyFlags(GameObject& object, std::vector<GameObject*>& changed);
    void SendActivationHooks(const std::vector<GameObject*>& changed);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void ReleaseGarbage();
    // The two halves of BuildGroup, for builders that are not a std::function of their own.
    void BeginConstruction();
    void EndConstruction(bool failed);
    void FinishConstruction(std::vector<GameObject*> built);
    void RunPendingStarts();
    void RunFixedSteps();
    void ProcessDestructions();
    template <class Hook> void RunHook(std::vector<Component*>& list, uint8_t idleBit, Hook hook);
    static void CompactHookList(std::vector<Component*>& list);

    struct DelayedDestroy
    {
        std::shared_ptr<ObjectHandle> handle;
        double dueTime;
    };

    TimeState m_time;
    double m_fixedAccumulator = 0.0;
    std::vector<std::unique_ptr<GameObject>> m_objects; // owning, creation order; null slots compacted later
    bool m_objectsHaveHoles = false;
    std::vector<Component*> m_behaviours; // every attached component; null slots compacted later
    std::vector<Component*> m_pendingStarts;
    // Started components that may use a per-frame hook, in start order; a component is dropped
    // from a list once its hook turns out to be the empty base one.
    std::vector<Component*> m_fixedUpdaters;
    std::vector<Component*> m_updaters;
    std::vector<Component*> m_lateUpdaters;
    std::vector<std::shared_ptr<ObjectHandle>> m_pendingDestroys;
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<DelayedDestroy> m_dueDestroys; // ProcessDestructions' list, kept for its capacity
    std::vector<std::shared_ptr<ObjectHandle>> m_destroyBatch; // likewise
    std::vector<std::unique_ptr<GameObject>> m_garbage;
    std::vector<std::shared_ptr<ObjectHandle>> m_objectsWithDeadComponents;
    std::vector<std::vector<GameObject*>> m_constructionScopes;
    // Lists handed out for one piece of bookkeeping and taken back, so that spawning keeps
    // their capacity frame after frame; hooks may re-enter, so each user takes its own.
    std::vector<std::vector<GameObject*>> m_spareObjectLists;
    std::vector<Component*> m_spareStarts; // RunPendingStarts' list between frames
    bool m_behavioursHaveHoles = false;

    std::vector<std::unique_ptr<ISystem>> m_systems; // sorted by Order, then creation
    std::unordered_map<TypeKey, ISystem*, TypeKeyHash> m_systemsByType;

    std::vector<SceneRecord> m_scenes;
    int m_nextSceneId = 1;
    int m_activeSceneId = 0;
    int m_keptSceneId = 0;
    bool m_tearingDown = false;
};

// Shorthands for the current world, as game code reads them.
inline void Destroy(Object& object, float delay = 0.0f)
{
    World::Current().Destroy(object, delay);
}
inline void DestroyImmediate(Object& object)
{
    World::Current().DestroyImmediate(object);
}
inline void KeepAcrossLoads(GameObject& object)
{
    World::Current().KeepAcrossLoads(object);
}

} // namespace Engine
