#include "Engine/Core/GameObject.h"

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/World.h"

#include <mutex>
#include <set>
#include <stdexcept>

namespace Engine
{
namespace
{
// Every name an object was given; entries never move or go.
const std::string* Intern(std::string_view name)
{
    static std::mutex mutex;
    // Nodes in the block pool: a name first given mid-match takes a reserved block (a short
    // name needs no more; a long one's text still comes from the heap).
    static auto* names = new std::set<std::string, std::less<>, PoolAllocator<std::string>>;
    std::lock_guard lock(mutex);
    auto it = names->find(name);
    if (it == names->end())
        it = names->emplace(name).first;
    return &*it;
}
} // namespace

GameObject& GameObject::Create(std::string_view name, Transform* parent)
{
    return World::Current().CreateObject(name, parent);
}

void GameObject::ReserveName(std::string_view name)
{
    Intern(name);
}

GameObject::GameObject(World& world, std::string_view name)
    : m_world(&world), m_name(Intern(name)), m_transform(*this)
{
}

void GameObject::SetName(std::string_view name)
{
    m_name = Intern(name);
}

GameObject::~GameObject()
{
    // Components go first, in the order added, while their object's transform still stands.
    m_components.clear();
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= Layers::Count)
        throw std::out_of_range("GameObject::SetLayer: layer must be 0 to 31");
    if (layer != m_layer)
        ++s_layerChanges;
    m_layer = layer;
}

int GameObject::SceneId() const noexcept
{
    const GameObject* root = this;
    while (root->m_transform.Parent())
        root = &root->m_transform.Parent()->GetGameObject();
    return root->m_sceneId;
}

void GameObject::SetActive(bool active)
{
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    m_world->RefreshHierarchy(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component)
{
    if (IsDestroyPending())
        throw std::logic_error("GameObject::AddComponent on an object that is being destroyed");
    Component& c = *component;
    c.m_transform = &m_transform;
    m_components.push_back(std::move(component));
    m_world->RegisterComponent(c);
}

} // namespace Engine
