/*
 * Registers components in a map from type key to shared group; Add and Prepare create a missing
 * group, while lookups create none. A group pairs a list in registration order with an index from
 * handle to list position, and the two must change together. Calls made while a group is locked
 * wait in its queue, which the last unlock replays. Compaction runs only on an unlocked group,
 * since it moves entries that a running loop addresses by position.
 */
#include "GameModules/Frame/ObjectTracker.h"

#include <algorithm>
#include <unordered_map>

namespace Game
{
namespace
{

using PoolMap = std::unordered_map<Engine::TypeKey, std::shared_ptr<ObjectsPool>, Engine::TypeKeyHash>;

PoolMap& Instances()
{
    static PoolMap instances(10);
    return instances;
}

const std::shared_ptr<ObjectsPool>& EmptyPool()
{
    // One shared group stands in for every unknown type; loops lock and unlock it as usual but
    // find nothing. A proxy holding it does not see a group created later for its type.
    static const std::shared_ptr<ObjectsPool> empty = std::make_shared<ObjectsPool>();
    return empty;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ObjectsPool

void ObjectsPool::Unlock()
{
    --m_lockCount;
    if (m_lockCount > 0)
        return;
    if (m_lockCount < 0)
        m_lockCount = 0; // an unbalanced unlock must not leave the group locked for good
    if (m_delayedOperations.empty())
        return;
    // Indexing: an operation could in principle queue more; those are applied too.
    for (size_t i = 0; i < m_delayedOperations.size(); ++i)
    {
        // Copied, because an operation that queues more may reallocate the vector and invalidate a
        // reference into it.
        const DelayedOperation operation = m_delayedOperations[i];
        if (operation.isAddition)
            AddNow(operation.someObject);
        else
            RemoveNow(operation.someObject);
        NoteChange();
    }
    m_delayedOperations.clear();
}

void ObjectsPool::Add(Engine::Component& someObject)
{
    const Engine::Ref<Engine::Component> ref(someObject);
    if (TryAddDelayedOperation(true, ref))
        return;
    NoteChange();
    AddNow(ref);
}

void ObjectsPool::Remove(const Engine::Ref<Engine::Component>& someObject)
{
    if (TryAddDelayedOperation(false, someObject))
        return;
    RemoveNow(someObject);
    NoteChange();
}

bool ObjectsPool::TryAddDelayedOperation(bool isAddition, const Engine::Ref<Engine::Component>& someObject)
{
    if (!IsLocked())
        return false;
    m_delayedOperations.push_back({isAddition, someObject});
    return true;
}

void ObjectsPool::AddNow(const Engine::Ref<Engine::Component>& someObject)
{
    if (!someObject)
        return; // died while its addition was queued
    if (m_objects.capacity() == 0)
        ReserveRoom();
    // A new entry's index is the list size before the push: with 5 entries it gets 5. For a handle
    // already present nothing is inserted, so the list must not grow either.
    if (m_indexOf.try_emplace(someObject.RawHandle().get(), m_objects.size()).second)
        m_objects.push_back(someObject);
}

void ObjectsPool::ReserveRoom()
{
    // Room for a match's crowd of one type at once, instead of growing through it.
    m_objects.reserve(std::max(m_objects.capacity(), InitialRoom));
    m_indexOf.reserve(InitialRoom);
}

void ObjectsPool::RemoveNow(const Engine::Ref<Engine::Component>& someObject)
{
    // Looked up by handle rather than by live component, so one that is already destroyed can
    // still be removed.
    const auto found = m_indexOf.find(someObject.RawHandle().get());
    if (found == m_indexOf.end())
        return;
    // Erasing the entry instead would shift those behind it and falsify their indices.
    m_objects[found->second].Reset();
    m_indexOf.erase(found);
    ++m_removedEntries;
}

void ObjectsPool::NoteChange()
{
    // With 128 entries, the 63rd change gives 126 and returns; the 64th gives 128 and compacts.
    if (++m_changesSinceCompaction * 2 < m_objects.size())
        return;
    DropDestroyed();
    m_changesSinceCompaction = 0;
}

void ObjectsPool::DropDestroyed()
{
    // The entries that move are renumbered in place: the index keeps its nodes, so compacting
    // allocates nothing.
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        Engine::Ref<Engine::Component>& entry = m_objects[i];
        if (!entry)
        {
            // Died in place, not removed: its handle is still a key of the index.
            if (entry.RawHandle())
                m_indexOf.erase(entry.RawHandle().get());
            continue;
        }
        if (kept != i)
        {
            // With A, empty, C in the list, C is renumbered from 2 to 1 and moved there, and the
            // list is then cut to 2 entries. The handle is read before the entry is moved from.
            m_indexOf[entry.RawHandle().get()] = kept;
            m_objects[kept] = std::move(entry);
        }
        ++kept;
    }
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(kept), m_objects.end());
    m_removedEntries = 0;
}

// ---------------------------------------------------------------------------------------------
// ObjectTracker

void ObjectTracker::Add(Engine::Component& component, Engine::TypeKey type)
{
    std::shared_ptr<ObjectsPool>& pool = Instances()[type];
    if (!pool)
        pool = std::make_shared<ObjectsPool>();
    pool->Add(component);
}

void ObjectTracker::Prepare(Engine::TypeKey type)
{
    std::shared_ptr<ObjectsPool>& pool = Instances()[type];
    if (!pool)
        pool = std::make_shared<ObjectsPool>();
    pool->ReserveRoom();
}

void ObjectTracker::Remove(const Engine::Ref<Engine::Component>& component, Engine::TypeKey type)
{
    auto& map = Instances();
    auto it = map.find(type);
    if (it != map.end())
        it->second->Remove(component);
}

int32_t ObjectTracker::Count(Engine::TypeKey type)
{
    auto& map = Instances();
    auto it = map.find(type);
    return it == map.end() ? 0 : it->second->Count();
}

std::vector<Engine::TypeKey> ObjectTracker::GetKnownTypes()
{
    std::vector<Engine::TypeKey> types;
    types.reserve(Instances().size());
    for (const auto& [type, pool] : Instances())
        types.push_back(type);
    return types;
}

void ObjectTracker::Clear(Engine::TypeKey type)
{
    // A later Add of this type starts a new group, which loops still running on the old one do not
    // see.
    Instances().erase(type);
}

void ObjectTracker::Clear()
{
    Instances().clear();
}

std::shared_ptr<ObjectsPool> ObjectTracker::FindOrEmpty(Engine::TypeKey type)
{
    auto& map = Instances();
    auto it = map.find(type);
    return it == map.end() ? EmptyPool() : it->second;
}

} // namespace Game
