/*
 * Owns the game objects, systems and scenes and drives them frame by frame. Tick sets the clock,
 * then runs the systems' early updates, pending starts, fixed steps, updates, late updates,
 * destructions and rendering in that order. Activation settles the flags of a subtree before it
 * calls hooks, and objects built in a construction scope stay inactive until the outermost scope
 * ends. Destroying an object runs its hooks and empties its slots at once, while freeing and
 * compacting wait for ReleaseGarbage so that indices hold in the meantime.
 */
#include "Engine/Core/World.h"

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Log.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace Engine
{
namespace
{

// Set by the constructor and cleared at the end of the destructor.
World* g_current = nullptr;

// Hooks that throw are logged and the frame goes on with the next component.
template <class F> void CallHook(Component& component, const char* hookName, F&& call)
{
    try
    {
        call();
    }
    catch (...)
    {
        Log::Exception(std::current_exception(), ShortTypeName(RuntimeTypeKeyOf(component)) + "." + hookName);
    }
}

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out)
{
    // Parents come before their children; DestroyObjectNow walks the list backwards to get the
    // opposite order.
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children())
        CollectSubtree(child->GetGameObject(), out);
}

} // namespace

World::World()
{
    // Room for a crowded match from the start: a steady frame never grows these lists.
    constexpr size_t Objects = 2048;
    constexpr size_t Components = 8192;
    m_objects.reserve(Objects);
    m_behaviours.reserve(Components);
    m_fixedUpdaters.reserve(Components / 4);
    m_updaters.reserve(Components / 4);
    m_lateUpdaters.reserve(Components / 4);
    m_pendingStarts.reserve(256);
    m_spareStarts.reserve(256);
    m_pendingDestroys.reserve(128);
    m_destroyBatch.reserve(128);
    m_delayedDestroys.reserve(256);
    m_dueDestroys.reserve(128);
    m_garbage.reserve(512);
    m_objectsWithDeadComponents.reserve(64); // a component destroyed alone (an effect's, a weapon's)
    // Tested before the shared pointers are set, so a refused second world leaves the running one
    // in place.
    if (g_current)
        throw std::logic_error("World: only one world may exist at a time");
    g_current = this;
    Time::s_state = &m_time;
    m_keptSceneId = CreateScene("DontDestroyOnLoad");
    m_scenes.back().keepsAcrossLoads = true;
    m_scenes.back().isLoaded = true;
    m_activeSceneId = CreateScene("Untitled");
    m_scenes.back().isLoaded = true;
}

World::~World()
{
    m_tearingDown = true;
    // Only roots need a call, as each takes its subtree along. The list is not compacted during
    // the loop, so slots emptied on the way are skipped as null.
    for (size_t i = m_objects.size(); i-- > 0;)
        if (m_objects[i] && !m_objects[i]->GetTransform().Parent())
            DestroyObjectNow(*m_objects[i]);
    // The systems still exist here and are told of each released object.
    ReleaseGarbage();
    // From the back, so systems go in the reverse of their running order.
    while (!m_systems.empty())
        m_systems.pop_back();
    m_systemsByType.clear();
    // Cleared only now, so that hooks and system destructors above can still reach the world
    // through Current().
    g_current = nullptr;
    Time::s_state = &Time::s_none;
}

World& World::Current()
{
    if (!g_current)
        throw std::logic_error("World::Current: no world is running");
    return *g_current;
}

World* World::TryCurrent() noexcept
{
    return g_current;
}

size_t World::ObjectCount() const noexcept
{
    return static_cast<size_t>(std::count_if(m_objects.begin(), m_objects.end(),
                                             [](const auto& o) { return o && !o->m_destroying; }));
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& World::CreateObject(std::string_view name, Transform* parent)
{
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject& result = *object;
    // The slot the object is about to take; DestroyObjectNow finds the owning pointer by this
    // index.
    result.m_worldIndex = m_objects.size();
    result.m_sceneId = m_activeSceneId;
    if (!m_constructionScopes.empty())
    {
        // UpdateHierarchyFlags treats a marked object as inactive, so its components do not wake
        // until the scope is finished.
        result.m_underConstruction = true;
        m_constructionScopes.back().push_back(&result);
    }
    m_objects.push_back(std::move(object));
    if (parent)
    {
        // Linked by hand: a new object has no old parent to leave and no world pose to preserve.
        result.m_transform.m_parent = parent;
        parent->m_children.push_back(&result.m_transform);
    }
    // Outside a construction this makes the object active when its parent is; components added
    // afterwards are woken by RegisterComponent.
    RefreshHierarchy(result);
    return result;
}

GameObject& World::BuildObject(const std::function<void(GameObject&)>& build, Transform* parent,
                               const Vector3& position, const Quaternion& rotation, std::string_view name)
{
    // BuildGroup by hand: a lambda of this many captures would cost a std::function on the heap.
    BeginConstruction();
    GameObject* root = nullptr;
    try
    {
        // Inside the try, so that a throw here closes the construction scope as well.
        root = &CreateObject(name, parent);
        build(*root);
        // After build and before the tree wakes, so Awake finds the object in place. Position and
        // rotation are in world space and replace what build gave the root.
        root->GetTransform().SetPositionAndRotation(position, rotation);
    }
    catch (...)
    {
        EndConstruction(true);
        throw;
    }
    EndConstruction(false);
    return *root;
}

std::vector<GameObject*> World::TakeObjectList()
{
    // Each user takes a list of its own, so hooks that start another hierarchy change do not
    // disturb a list still being walked.
    if (m_spareObjectLists.empty())
        return {};
    std::vector<GameObject*> list = std::move(m_spareObjectLists.back());
    m_spareObjectLists.pop_back();
    return list;
}

void World::ReturnObjectList(std::vector<GameObject*>&& list)
{
    // Clearing keeps the capacity, which the next TakeObjectList call gets for free.
    list.clear();
    m_spareObjectLists.push_back(std::move(list));
}

void World::BuildGroup(const std::function<void()>& build)
{
    BeginConstruction();
    try
    {
        build();
    }
    catch (...)
    {
        EndConstruction(true);
        throw;
    }
    EndConstruction(false);
}

// Must be matched by exactly one EndConstruction, also when building throws; otherwise later
// objects would join this scope and stay asleep.
void World::BeginConstruction()
{
    m_constructionScopes.push_back(TakeObjectList());
    // What the tree is made of sits together in memory, so that a step over many ships
    // touches each ship's parts in a few neighbouring lines and pages.
    BlockPool::OpenGroup();
}

void World::EndConstruction(bool failed)
{
    // Closed once the tree is awake: bodies and shapes made in OnEnable join their components.
    struct GroupCloser
    {
        // A destructor covers the early return below as well as the failure path.
        ~GroupCloser() { BlockPool::CloseGroup(); }
    } closer;
    // Taken off before anything wakes, so objects created by hooks do not join the scope being
    // finished.
    std::vector<GameObject*> built = std::move(m_constructionScopes.back());
    m_constructionScopes.pop_back();
    if (!failed)
    {
        FinishConstruction(std::move(built));
        return;
    }
    for (GameObject* o : built)
        o->m_underConstruction = false;
    for (GameObject* o : built)
        if (!o->m_destroying && !o->GetTransform().Parent())
            DestroyObjectNow(*o);
    ReturnObjectList(std::move(built));
}

void World::FinishConstruction(std::vector<GameObject*> built)
{
    if (!m_constructionScopes.empty())
    {
        // Built inside another template: that one wakes everything when it is done.
        auto& outer = m_constructionScopes.back();
        // The objects stay marked as under construction, so none of them wakes before the outer
        // tree is complete.
        outer.insert(outer.end(), built.begin(), built.end());
        ReturnObjectList(std::move(built));
        return;
    }
    // Cleared for all before any flags are worked out, as UpdateHierarchyFlags descends into
    // children and reads their marks too.
    for (GameObject* o : built)
        o->m_underConstruction = false;
    std::vector<GameObject*> changed = TakeObjectList();
    // Objects under an inactive parent are passed over. A child already reached through its parent
    // is tried again, but its flag no longer changes, so it is not listed twice.
    for (GameObject* o : built)
        if (!o->m_destroying &&
            (!o->GetTransform().Parent() || o->GetTransform().Parent()->GetGameObject().m_activeInHierarchy))
            UpdateHierarchyFlags(*o, changed);
    ReturnObjectList(std::move(built));
    SendActivationHooks(changed);
    ReturnObjectList(std::move(changed));
}

void World::Destroy(Object& object, float delay)
{
    if (delay > 0.0f)
    {
        // Due in scaled game time: a delay of 2 at time scale 0.5 takes about 4 real seconds, and
        // at scale 0 it does not run down. The handle lets the entry outlive its object.
        m_delayedDestroys.push_back({object.Handle(), m_time.time + delay});
        return;
    }
    // Repeated requests add no second entry. A delayed request sets this mark only once it falls
    // due.
    if (object.m_destroyPending)
        return;
    object.m_destroyPending = true;
    m_pendingDestroys.push_back(object.Handle());
}

void World::DestroyImmediate(Object& object)
{
    // A transform stands for its whole object, while a component is destroyed alone.
    if (auto* go = dynamic_cast<GameObject*>(&object))
        DestroyObjectNow(*go);
    else if (auto* component = dynamic_cast<Component*>(&object))
        DestroyComponentNow(*component);
    else if (auto* transform = dynamic_cast<Transform*>(&object))
        DestroyObjectNow(transform->GetGameObject());
}

void World::KeepAcrossLoads(GameObject& object)
{
    // Scene membership is looked up on roots, so marking the root carries the whole tree along.
    GameObject& root = object.GetTransform().Root().GetGameObject();
    root.m_sceneId = m_keptSceneId;
}

GameObject* World::Find(std::string_view name) const
{
    // Scans in creation order, so the oldest active object with the name is returned.
    for (const auto& o : m_objects)
        if (o && !o->m_destroying && o->m_activeInHierarchy && o->Name() == name)
            return o.get();
    return nullptr;
}

void World::GetRootObjects(int sceneId, std::vector<GameObject*>& out) const
{
    // Appends to out without clearing it.
    for (const auto& o : m_objects)
        if (o && !o->m_destroying && !o->GetTransform().Parent() && o->m_sceneId == sceneId)
            out.push_back(o.get());
}

void World::RegisterComponent(Component& component)
{
    // Lets a destruction empty the slot without a search; ReleaseGarbage renumbers it when the
    // list closes up.
    component.m_behaviourIndex = m_behaviours.size();
    m_behaviours.push_back(&component);
    // On an inactive object Awake waits until SendActivationHooks reaches the component.
    if (component.GetGameObject().m_activeInHierarchy)
        ActivateComponent(component);
}

void World::ActivateComponent(Component& c)
{
    GameObject& go = c.GetGameObject();
    if (!c.m_awoken)
    {
        // Set before the call, so that an activation from within Awake does not run it again.
        c.m_awoken = true;
        CallHook(c, "Awake", [&] { c.Awake(); });
    }
    // Checked after Awake, which may have disabled or destroyed the component or deactivated its
    // object.
    if (c.m_enabled && !c.m_enableCalled && !c.m_destroyed && go.m_activeInHierarchy)
    {
        // Pairs the hooks: DeactivateComponent calls OnDisable only while this is set.
        c.m_enableCalled = true;
        CallHook(c, "OnEnable", [&] { c.OnEnable(); });
        // Enabling twice before the first Start can queue a component twice; RunPendingStarts
        // skips the repeat through m_started.
        if (!c.m_started)
            m_pendingStarts.push_back(&c);
    }
}

void World::SetComponentEnabled(Component& c, bool enabled)
{
    // Nothing can run on an inactive object; ActivateComponent reads m_enabled when the object
    // becomes active.
    if (!c.GetGameObject().m_activeInHierarchy)
        return;
    if (enabled)
        ActivateComponent(c);
    else
        DeactivateComponent(c);
}

void World::DeactivateComponent(Component& c)
{
    if (!c.m_enableCalled)
        return;
    // Cleared first, so RunHook skips the component from here on and a nested call does not repeat
    // OnDisable.
    c.m_enableCalled = false;
    CallHook(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::RefreshHierarchy(GameObject& object)
{
    // Flags of the whole subtree first, hooks after: a component waking up sees every object
    // of its tree in its final state.
    std::vector<GameObject*> changed = TakeObjectList();
    UpdateHierarchyFlags(object, changed);
    SendActivationHooks(changed);
    ReturnObjectList(std::move(changed));
}

void World::UpdateHierarchyFlags(GameObject& object, std::vector<GameObject*>& changed)
{
    const Transform* parent = object.m_transform.Parent();
    // A root counts as having an active parent.
    const bool parentActive = parent ? parent->GetGameObject().m_activeInHierarchy : true;
    const bool active =
        object.m_activeSelf && parentActive && !object.m_underConstruction && !object.m_destroying;
    // With this flag unchanged, nothing below is affected, so the descent stops. Switching a child
    // under an inactive parent ends here without hooks.
    if (active == object.m_activeInHierarchy)
        return;
    object.m_activeInHierarchy = active;
    // Listed before its children, so hooks run from the top of the tree down.
    changed.push_back(&object);
    for (Transform* child : object.m_transform.Children())
        UpdateHierarchyFlags(child->GetGameObject(), changed);
}

void World::SendActivationHooks(const std::vector<GameObject*>& changed)
{
    for (GameObject* object : changed)
    {
        const bool active = object->m_activeInHierarchy;
        // Goes by index and reads the size each time, because a hook may add components.
        for (size_t i = 0; i < object->m_components.size(); ++i)
        {
            // A hook may have changed the object's state again; follow the current state.
            if (object->m_activeInHierarchy != active)
                break;
            Component& c = *object->m_components[i];
            if (c.m_destroyed)
                continue;
            if (active)
                ActivateComponent(c);
            else
                DeactivateComponent(c);
        }
    }
}

void World::DestroyObjectNow(GameObject& object)
{
    // Ends re-entry, for example when an OnDestroy hook destroys its own object again.
    if (object.m_destroying)
        return;
    std::vector<GameObject*> subtree = TakeObjectList();
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree)
    {
        // Marked throughout before any hook runs: the flag makes UpdateHierarchyFlags answer
        // inactive, and it stops hooks from starting a second destruction inside the subtree.
        o->m_destroying = true;
        o->m_destroyPending = true;
    }
    // Deactivating first gives OnDisable to the whole tree before any OnDestroy.
    if (object.m_activeInHierarchy)
        RefreshHierarchy(object);
    // Backwards through the parent-first list, so children get OnDestroy before their parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        for (size_t i = 0; i < (*it)->m_components.size(); ++i)
        {
            Component& c = *(*it)->m_components[i];
            if (c.m_destroyed)
                continue;
            c.m_destroyed = true;
            // A component that did not wake gets no OnDestroy.
            if (c.m_awoken)
                CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
            c.InvalidateHandle();
            // Emptied rather than erased, so the indices stored in other components stay right
            // until ReleaseGarbage.
            m_behaviours[c.m_behaviourIndex] = nullptr;
            m_behavioursHaveHoles = true;
        }
    // Only the top leaves its parent; the links inside the subtree go away with it. Until now the
    // OnDestroy hooks could still look up the old parent.
    object.m_transform.DetachFromParent();
    for (GameObject* o : subtree)
    {
        o->m_transform.InvalidateHandle();
        o->InvalidateHandle();
        // Ownership moves to the garbage list, which keeps the memory until ReleaseGarbage and
        // leaves a null slot behind.
        m_garbage.push_back(std::move(m_objects[o->m_worldIndex]));
        m_objectsHaveHoles = true;
    }
    ReturnObjectList(std::move(subtree));
}

void World::DestroyComponentNow(Component& c)
{
    if (c.m_destroyed)
        return;
    // Gives OnDisable first, if OnEnable had run.
    DeactivateComponent(c);
    c.m_destroyed = true;
    if (c.m_awoken)
        CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.InvalidateHandle();
    m_behaviours[c.m_behaviourIndex] = nullptr;
    m_behavioursHaveHoles = true;
    // Several dead components on one object need only one entry, as ReleaseGarbage removes them
    // all in one pass.
    if (!c.GetGameObject().m_hasDeadComponents)
    {
        c.GetGameObject().m_hasDeadComponents = true;
        m_objectsWithDeadComponents.push_back(c.GetGameObject().Handle());
    }
}

void World::ReleaseGarbage()
{
    // Before any memory goes: the hook lists still point at destroyed components.
    if (m_behavioursHaveHoles)
    {
        CompactHookList(m_fixedUpdaters);
        CompactHookList(m_updaters);
        CompactHookList(m_lateUpdaters);
    }
    // An object may have been destroyed after one of its components; its handle is then empty and
    // the entry is passed over.
    for (const auto& handle : m_objectsWithDeadComponents)
        if (handle->object)
        {
            auto* go = static_cast<GameObject*>(handle->object);
            auto& list = go->m_components;
            list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return c->m_destroyed; }),
                       list.end());
            go->m_hasDeadComponents = false;
        }
    m_objectsWithDeadComponents.clear();

    if (!m_pendingStarts.empty())
        m_pendingStarts.erase(std::remove_if(m_pendingStarts.begin(), m_pendingStarts.end(),
                                             [](Component* c) { return c->m_destroyed; }),
                              m_pendingStarts.end());
    // Systems hear of each object while it still exists and can drop what they hold for it.
    for (auto& object : m_garbage)
        for (auto& system : m_systems)
            system->OnObjectReleased(*object);
    m_garbage.clear();

    if (m_behavioursHaveHoles)
    {
        // Closes the gaps in order: from A, null, C, component C moves to slot 1 and its stored
        // index becomes 1.
        size_t write = 0;
        for (Component* c : m_behaviours)
            if (c)
            {
                c->m_behaviourIndex = write;
                m_behaviours[write++] = c;
            }
        m_behaviours.resize(write);
        m_behavioursHaveHoles = false;
    }
    if (m_objectsHaveHoles)
    {
        size_t write = 0;
        for (auto& o : m_objects)
            if (o)
            {
                o->m_worldIndex = write;
                // Until the first gap this assigns an entry to itself, which unique_ptr's move
                // assignment leaves intact. The order of creation is kept.
                m_objects[write++] = std::move(o);
            }
        m_objects.resize(write);
        m_objectsHaveHoles = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame

template <class Hook> void World::RunHook(std::vector<Component*>& list, uint8_t idleBit, Hook hook)
{
    // A crowded frame's components do not fit in the cache: the first two lines of the one a
    // few places ahead are fetched while this one runs (their blocks stay allocated until the
    // lists are compacted; a null entry's fetch is harmless, as a prefetch never faults).
    constexpr size_t Ahead = 4;
    // The list neither grows nor moves while hooks run (new components join it in the next
    // frame's starts, and it is compacted at the frame's end): its entries are read in place.
    Component** const entries = list.data();
    const size_t count = list.size();
    // With 10 entries the first 6 turns fetch ahead, the last of them reaching entry 9; with 4 or
    // fewer none does.
    const size_t lastFetching = count > Ahead ? count - Ahead : 0;
    bool holes = false;
    for (size_t i = 0; i < count; ++i)
    {
        if (i < lastFetching)
        {
            // Computed as an integer, since adding 64 to a null pointer would not be valid pointer
            // arithmetic.
            const auto next = reinterpret_cast<std::uintptr_t>(entries[i + Ahead]);
            __builtin_prefetch(reinterpret_cast<const void*>(next));
            __builtin_prefetch(reinterpret_cast<const void*>(next + 64));
        }
        Component* c = entries[i];
        // OnEnable ran and OnDisable has not: live, enabled and on an active object, read from
        // the component alone (its object's memory stays untouched).
        if (!c || !c->m_enableCalled)
            continue;
        hook(*c);
        // Read after the call. A component with this bit set leaves this list alone; its places in
        // the other hook lists depend on their own bits.
        if ((c->m_idleHooks & idleBit) != 0)
        {
            // Emptied now and erased after the loop, so the positions still to be visited do not
            // shift.
            entries[i] = nullptr;
            holes = true;
        }
    }
    if (holes)
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void World::CompactHookList(std::vector<Component*>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return !c || c->m_destroyed; }),
               list.end());
}

void World::Tick(double realDeltaSeconds)
{
    if (realDeltaSeconds < 0.0)
        realDeltaSeconds = 0.0;
    // With a maximum of 0.333, a frame of 2 seconds adds 0.333 to the unscaled time but the full 2
    // to realtimeSinceStartup.
    m_time.unscaledDeltaTime =
        static_cast<float>(std::min<double>(realDeltaSeconds, m_time.maximumDeltaTime));
    m_time.deltaTime = m_time.unscaledDeltaTime * m_time.timeScale;
    m_time.realtimeSinceStartup += realDeltaSeconds;
    m_time.time += m_time.deltaTime;
    m_time.unscaledTime += m_time.unscaledDeltaTime;
    ++m_time.frameCount;

    // By index, as a system may add another during its call and so invalidate iterators.
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->EarlyUpdate();
    // Before the fixed steps, so Start precedes a component's first FixedUpdate and Update, which
    // may follow in this same frame.
    RunPendingStarts();
    RunFixedSteps();
    RunHook(m_updaters, Component::IdleUpdate,
            [](Component& c) { CallHook(c, "Update", [&] { c.Update(); }); });
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->AfterUpdate();
    RunHook(m_lateUpdaters, Component::IdleLateUpdate,
            [](Component& c) { CallHook(c, "LateUpdate", [&] { c.LateUpdate(); }); });
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->AfterLateUpdate();
    // Before rendering, so objects destroyed in this frame are already gone from the world's lists
    // when Render runs.
    ProcessDestructions();
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->Render();
}

void World::RunPendingStarts()
{
    // Start may enable further components; those start on the next frame.
    std::vector<Component*> starting = std::move(m_spareStarts);
    starting.clear();
    // The queue takes over the emptied spare list, so components enabled during the loop collect
    // there and not in the list being walked.
    starting.swap(m_pendingStarts);
    for (Component* c : starting)
    {
        if (c->m_started || c->m_destroyed)
            continue;
        if (!c->IsActiveAndEnabled())
            continue; // re-queued by its next OnEnable
        c->m_started = true;
        CallHook(*c, "Start", [&] { c->Start(); });
        // Start may destroy its own component, which then must not enter the hook lists.
        if (c->m_destroyed)
            continue;
        // Joins all three lists whatever hooks it uses; RunHook later drops it where its idle bit
        // is set.
        m_fixedUpdaters.push_back(c);
        m_updaters.push_back(c);
        m_lateUpdaters.push_back(c);
    }
    starting.clear();
    m_spareStarts = std::move(starting);
}

void World::RunFixedSteps()
{
    const double fixedDt = m_time.fixedDeltaTime;
    // The remainder carries over: 0.05 seconds with steps of 0.02 run two steps and leave about
    // 0.01 for the next frame.
    m_fixedAccumulator += m_time.deltaTime;
    const double frameTime = m_time.time;
    const float frameDelta = m_time.deltaTime;
    // A tiny tolerance so that float frame times that add up to a step do not lose it.
    while (m_fixedAccumulator + 1e-6 >= fixedDt)
    {
        m_fixedAccumulator -= fixedDt;
        m_time.fixedTime += fixedDt;
        // During a step the clock shows the step's own time and length, so FixedUpdate code can
        // read the same values as Update code.
        m_time.time = m_time.fixedTime;
        m_time.deltaTime = m_time.fixedDeltaTime;
        m_time.inFixedStep = true;
        ++m_time.fixedStepCount;
        RunHook(m_fixedUpdaters, Component::IdleFixedUpdate,
                [](Component& c) { CallHook(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
        for (size_t i = 0; i < m_systems.size(); ++i)
            m_systems[i]->FixedStep(m_time.fixedDeltaTime);
        m_time.inFixedStep = false;
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest.
    if (m_fixedAccumulator < 0.0)
        m_fixedAccumulator = 0.0;
    // Puts the frame's values back for Update and LateUpdate, also when several steps ran.
    m_time.time = frameTime;
    m_time.deltaTime = frameDelta;
}

void World::ProcessDestructions()
{
    if (!m_delayedDestroys.empty())
    {
        // A stable split, the later ones kept in place and the due ones in their order.
        m_dueDestroys.clear();
        size_t kept = 0;
        for (size_t i = 0; i < m_delayedDestroys.size(); ++i)
        {
            DelayedDestroy& d = m_delayedDestroys[i];
            // The margin keeps rounding from putting off an entry that is due now.
            if (d.dueTime > m_time.time + 1e-9)
            {
                // Until the first due entry both indices agree and nothing moves. For later, due,
                // later, the third entry moves to slot 1.
                if (kept != i)
                    m_delayedDestroys[kept] = std::move(d);
                ++kept;
            }
            else
                m_dueDestroys.push_back(std::move(d));
        }
        m_delayedDestroys.erase(m_delayedDestroys.begin() + static_cast<std::ptrdiff_t>(kept),
                                m_delayedDestroys.end());
        for (const DelayedDestroy& d : m_dueDestroys)
            if (d.handle->object)
            {
                d.handle->object->m_destroyPending = true;
                // An object also queued directly may appear twice; the second entry does nothing,
                // as its memory and destruction marks last until ReleaseGarbage.
                m_pendingDestroys.push_back(d.handle);
            }
        m_dueDestroys.clear();
    }
    // OnDestroy may destroy more; keep going until nothing is left (bounded for safety).
    for (int round = 0; round < 64 && !m_pendingDestroys.empty(); ++round)
    {
        std::vector<std::shared_ptr<ObjectHandle>> batch = std::move(m_destroyBatch);
        batch.clear();
        // Destructions requested by hooks go into the emptied queue and form the next round; what
        // is left after 64 rounds waits for the next frame.
        batch.swap(m_pendingDestroys);
        for (const auto& handle : batch)
            if (handle->object)
                DestroyImmediate(*handle->object);
        batch.clear();
        m_destroyBatch = std::move(batch);
    }
    ReleaseGarbage();
}

void World::NotifyApplicationPause(bool paused)
{
    // The count is fixed first, so components added by these hooks are not notified this time.
    const size_t count = m_behaviours.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = m_behaviours[i]; c && c->m_awoken && c->IsActiveAndEnabled())
            CallHook(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void World::NotifyApplicationQuit()
{
    const size_t count = m_behaviours.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = m_behaviours[i]; c && c->m_awoken && c->IsActiveAndEnabled())
            CallHook(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

// ---------------------------------------------------------------------------------------------
// Systems

void World::AddSystem(TypeKey type, std::unique_ptr<ISystem> system)
{
    ISystem* raw = system.get();
    m_systemsByType[type] = raw;
    const int order = raw->Order();
    // Goes before the first system of higher order: with orders 0, 10, 10 a new 5 takes the second
    // place and a new 10 the last, so equals run in the order added.
    auto at =
        std::find_if(m_systems.begin(), m_systems.end(), [&](const auto& s) { return s->Order() > order; });
    m_systems.insert(at, std::move(system));
}

// ---------------------------------------------------------------------------------------------
// Scenes

int World::CreateScene(std::string name)
{
    SceneRecord record;
    record.id = m_nextSceneId++;
    record.name = std::move(name);
    m_scenes.push_back(std::move(record));
    return m_scenes.back().id;
}

void World::CloseScene(int sceneId)
{
    // Objects kept across loads live in this scene, so it cannot be closed here.
    if (sceneId == m_keptSceneId)
        return;
    // Collected before destroying, because hooks may change the object list. A root that an
    // earlier one's hook destroyed is ignored by DestroyObjectNow.
    std::vector<GameObject*> roots;
    GetRootObjects(sceneId, roots);
    for (GameObject* root : roots)
        DestroyObjectNow(*root);
    m_scenes.erase(
        std::remove_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.id == sceneId; }),
        m_scenes.end());
    if (m_activeSceneId == sceneId)
    {
        // Stays 0 when no other loaded scene remains; the kept scene is not chosen.
        m_activeSceneId = 0;
        for (const auto& s : m_scenes)
            if (!s.keepsAcrossLoads && s.isLoaded)
            {
                m_activeSceneId = s.id;
                break;
            }
    }
}

// The pointer leads into the scene list, so do not hold it across CreateScene or CloseScene.
const SceneRecord* World::GetScene(int sceneId) const noexcept
{
    for (const auto& s : m_scenes)
        if (s.id == sceneId)
            return &s;
    return nullptr;
}

bool World::SetActiveScene(int sceneId)
{
    const SceneRecord* scene = GetScene(sceneId);
    // The active scene receives new objects, so an unknown, unloaded or kept scene is refused and
    // the previous choice stands.
    if (!scene || !scene->isLoaded || scene->keepsAcrossLoads)
        return false;
    m_activeSceneId = sceneId;
    return true;
}

void World::SetSceneLoaded(int sceneId, bool loaded)
{
    for (auto& s : m_scenes)
        if (s.id == sceneId)
            s.isLoaded = loaded;
}

} // namespace Engine
