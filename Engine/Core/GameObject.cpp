#include "Engine/Core/GameObject.h"

#include "Engine/Core/Layers.h"
#include "Engine/Core/World.h"

#include <stdexcept>

namespace Engine
{

GameObject& GameObject::Create(std::string name, Transform* parent)
{
    return World::Current().CreateObject(std::move(name), parent);
}

GameObject::GameObject(World& world, std::string name)
    : m_world(&world), m_name(std::move(name)), m_transform(*this)
{
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= Layers::Count)
        throw std::out_of_range("GameObject::SetLayer: layer must be 0 to 31");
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
    c.m_gameObject = this;
    m_components.push_back(std::move(component));
    m_world->RegisterComponent(c);
}

} // namespace Engine
