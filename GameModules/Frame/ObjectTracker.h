#pragma once
// The registry of live components grouped by exact runtime type. Iterating a group locks it:
// additions and removals asked for meanwhile are queued and applied when the last iteration
// ends, so the list never changes under a running loop. Iteration allocates nothing.
//
//   for (Ship* ship : ObjectTracker::Get<Ship>()) ...   // the lock is released on every exit

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/TypeInfo.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Game
{

// One group: its entries, in registration order and without duplicates, and the operations
// queued while it is locked.
class ObjectsPool
{
public:
    struct DelayedOperation
    {
        bool isAddition = true; // false: a removal
        Engine::Ref<Engine::Component> someObject;
    };

    // Entries; destroyed components may remain until their queued removal is applied, and
    // removed ones leave an empty entry until the list is next compacted.
    [[nodiscard]] const std::vector<Engine::Ref<Engine::Component>>& Objects() const noexcept
    {
        return m_objects;
    }
    [[nodiscard]] bool IsLocked() const noexcept { return m_lockCount > 0; }
    void Lock() noexcept { ++m_lockCount; }
    // The last unlock applies the queued operations in order.
    void Unlock();

    // Locked: queued (duplicates are checked when applied). Unlocked: appended unless present.
    void Add(Engine::Component& someObject);
    // Locked: queued. Unlocked: the first occurrence is removed; nothing when absent.
    void Remove(const Engine::Ref<Engine::Component>& someObject);
    // Queues the operation and answers true only while locked.
    bool TryAddDelayedOperation(bool isAddition, const Engine::Ref<Engine::Component>& someObject);

    // Registered entries, destroyed ones whose removal has not been applied included.
    [[nodiscard]] int32_t Count() const noexcept
    {
        return static_cast<int32_t>(m_objects.size() - m_removedEntries);
    }
    [[nodiscard]] size_t QueuedCount() const noexcept { return m_delayedOperations.size(); }
    // Room for a match's crowd of one type; done at the first addition unless done before.
    void ReserveRoom();

private:
    // Both constant time: membership is looked up by handle, and a removal empties its entry.
    void AddNow(const Engine::Ref<Engine::Component>& someObject);
    void RemoveNow(const Engine::Ref<Engine::Component>& someObject);
    // Compacts the list (emptied entries, and those whose component died without a removal,
    // tracked without TrackedObject, which would otherwise count forever) once the changes
    // since the last compaction reach half the list: constant time per change on average.
    void NoteChange();
    void DropDestroyed();

    static constexpr size_t InitialRoom = 128; // entries reserved at the first addition
    std::vector<Engine::Ref<Engine::Component>> m_objects;
    // handle -> index in m_objects, live entries; its nodes in the block pool, so that a spawn
    // registering its components allocates nothing
    std::unordered_map<const void*, size_t, std::hash<const void*>, std::equal_to<const void*>,
                       Engine::PoolAllocator<std::pair<const void* const, size_t>>>
        m_indexOf;
    size_t m_removedEntries = 0; // emptied entries still in m_objects
    size_t m_changesSinceCompaction = 0;
    std::vector<DelayedOperation> m_delayedOperations; // reused, never shrunk
    int32_t m_lockCount = 0;                           // iterations in progress
};

// Iterates the live entries of one group as T, holding the group's lock until destroyed or
// disposed. Move-only, so the lock is released exactly once.
template <class T> class ObjectEnumerator
{
public:
    using value_type = T*;
    using difference_type = std::ptrdiff_t;

    explicit ObjectEnumerator(std::shared_ptr<ObjectsPool> pool) noexcept : m_pool(std::move(pool))
    {
        m_pool->Lock();
    }
    ObjectEnumerator(ObjectEnumerator&& other) noexcept
        : m_pool(std::move(other.m_pool)), m_index(other.m_index)
    {
    }
    ObjectEnumerator& operator=(ObjectEnumerator&&) = delete;
    ObjectEnumerator(const ObjectEnumerator&) = delete;
    ~ObjectEnumerator() { Dispose(); }

    // Steps to the next live entry; false past the end.
    bool MoveNext() noexcept
    {
        const auto& objects = m_pool->Objects();
        const auto count = static_cast<int32_t>(objects.size());
        ++m_index;
        while (m_index < count && !objects[static_cast<size_t>(m_index)])
            ++m_index;
        return m_index < count;
    }
    // The entry at the current index as a T; null when it is not a T (or has died).
    [[nodiscard]] T* Current() const noexcept
    {
        Engine::Component* component = m_pool->Objects()[static_cast<size_t>(m_index)].Get();
        if (!component)
            return nullptr;
        if (Engine::SameType(typeid(*component), typeid(T))) // the usual case: the group of T itself
            return static_cast<T*>(component);
        return dynamic_cast<T*>(component);
    }
    // Releases the lock; later calls do nothing.
    void Dispose()
    {
        if (m_pool)
        {
            std::shared_ptr<ObjectsPool> pool = std::move(m_pool);
            pool->Unlock();
        }
    }

    // Range-for support; begin() has already taken the first step.
    T* operator*() const noexcept { return Current(); }
    ObjectEnumerator& operator++() noexcept
    {
        MoveNext();
        return *this;
    }
    void operator++(int) noexcept { MoveNext(); }
    friend bool operator==(const ObjectEnumerator& it, std::default_sentinel_t) noexcept
    {
        return !it.m_pool || it.m_index >= static_cast<int32_t>(it.m_pool->Objects().size());
    }

private:
    std::shared_ptr<ObjectsPool> m_pool; // shared: a group cleared mid-iteration stays valid
    int32_t m_index = -1;
};

// A value over one group; iterating it locks the group for the loop's duration.
template <class T> class EnumeratorProxy
{
public:
    explicit EnumeratorProxy(std::shared_ptr<ObjectsPool> pool) noexcept : m_pool(std::move(pool)) {}

    [[nodiscard]] ObjectEnumerator<T> GetEnumerator() const noexcept { return ObjectEnumerator<T>(m_pool); }
    [[nodiscard]] ObjectEnumerator<T> begin() const noexcept
    {
        ObjectEnumerator<T> enumerator(m_pool);
        enumerator.MoveNext();
        return enumerator;
    }
    [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

    // The live components in a new list: the one iteration that allocates.
    [[nodiscard]] std::vector<T*> ToList() const
    {
        std::vector<T*> list;
        list.reserve(static_cast<size_t>(m_pool->Count()));
        for (T* item : *this)
            if (item)
                list.push_back(item);
        return list;
    }

private:
    std::shared_ptr<ObjectsPool> m_pool;
};

class ObjectTracker
{
public:
    // Registers `component` under `type` (callers pass its exact runtime type).
    static void Add(Engine::Component& component, Engine::TypeKey type);
    // Unregisters it; unknown types are ignored.
    static void Remove(const Engine::Ref<Engine::Component>& component, Engine::TypeKey type);
    // Makes the (empty) group of `type` with its room now, at a match's load, so that its first
    // object mid-match (the first cannonball fired) registers without allocating.
    static void Prepare(Engine::TypeKey type);

    template <class T> [[nodiscard]] static EnumeratorProxy<T> Get()
    {
        return EnumeratorProxy<T>(FindOrEmpty(Engine::TypeKeyOf<T>()));
    }
    // The first live T in registration order, or null.
    template <class T> [[nodiscard]] static T* GetAny()
    {
        for (T* item : Get<T>())
            if (item)
                return item;
        return nullptr;
    }
    // Entries of a group, including destroyed ones whose removal is still queued.
    [[nodiscard]] static int32_t Count(Engine::TypeKey type);
    template <class T> [[nodiscard]] static int32_t Count() { return Count(Engine::TypeKeyOf<T>()); }
    template <class T> [[nodiscard]] static bool Exists() { return Count<T>() > 0; }

    [[nodiscard]] static std::vector<Engine::TypeKey> GetKnownTypes();
    // Removes a group with its queued operations; an iteration running over it finishes on
    // the detached group.
    static void Clear(Engine::TypeKey type);
    static void Clear();

private:
    [[nodiscard]] static std::shared_ptr<ObjectsPool> FindOrEmpty(Engine::TypeKey type);
};

} // namespace Game
