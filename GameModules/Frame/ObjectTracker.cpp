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
    static const std::shared_ptr<ObjectsPool> empty = std::make_shared<ObjectsPool>();
    return empty;
}

bool SameObject(const Engine::Ref<Engine::Component>& a, const Engine::Ref<Engine::Component>& b) noexcept
{
    return a.RawHandle() == b.RawHandle();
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
        const DelayedOperation operation = m_delayedOperations[i];
        if (operation.isAddition)
            AddNow(operation.someObject);
        else
            RemoveNow(operation.someObject);
    }
    m_delayedOperations.clear();
    DropDestroyed();
}

void ObjectsPool::Add(Engine::Component& someObject)
{
    const Engine::Ref<Engine::Component> ref(someObject);
    if (TryAddDelayedOperation(true, ref))
        return;
    DropDestroyed();
    AddNow(ref);
}

void ObjectsPool::Remove(const Engine::Ref<Engine::Component>& someObject)
{
    if (TryAddDelayedOperation(false, someObject))
        return;
    RemoveNow(someObject);
    DropDestroyed();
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
    const bool present = std::any_of(m_objects.begin(), m_objects.end(),
                                     [&](const auto& entry) { return SameObject(entry, someObject); });
    if (!present)
        m_objects.push_back(someObject);
}

void ObjectsPool::RemoveNow(const Engine::Ref<Engine::Component>& someObject)
{
    auto found = std::find_if(m_objects.begin(), m_objects.end(),
                              [&](const auto& entry) { return SameObject(entry, someObject); });
    if (found != m_objects.end())
        m_objects.erase(found);
}

void ObjectsPool::DropDestroyed()
{
    std::erase_if(m_objects, [](const auto& entry) { return !entry; });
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
