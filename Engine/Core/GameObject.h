#pragma once
// A game object: a name, a layer, an active flag, one transform and its components. The
// world owns every game object; game code holds `Ref`s.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Engine
{

class World;

// A game object's components, in the block pool like the objects themselves.
using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

class GameObject final : public Object
{
public:
    // Creates an active object in the active scene (or under `parent`).
    static GameObject& Create(std::string_view name = "GameObject", Transform* parent = nullptr);
    // Takes `name` into the set of names objects share, so that the first object given it later
    // (a template's root, spawned mid-match) finds it there instead of allocating.
    static void ReserveName(std::string_view name);

    ~GameObject() override;

    [[nodiscard]] const std::string& Name() const noexcept { return *m_name; }
    void SetName(std::string_view name);
    [[nodiscard]] int Layer() const noexcept { return m_layer; }
    void SetLayer(int layer);
    // Grows whenever any object changes its layer: systems that file objects by layer look
    // again only then.
    [[nodiscard]] static uint64_t LayerChanges() noexcept { return s_layerChanges; }
    [[nodiscard]] Transform& GetTransform() noexcept { return m_transform; }
    [[nodiscard]] const Transform& GetTransform() const noexcept { return m_transform; }
    [[nodiscard]] World& GetWorld() const noexcept { return *m_world; }
    // Scene handle; see Scenes.h. Children share their root's scene.
    [[nodiscard]] int SceneId() const noexcept;

    [[nodiscard]] bool IsActiveSelf() const noexcept { return m_activeSelf; }
    [[nodiscard]] bool IsActiveInHierarchy() const noexcept { return m_activeInHierarchy; }
    void SetActive(bool active);

    template <class T, class... Args> T& AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        AttachComponent(std::move(component));
        return result;
    }

    template <class T> [[nodiscard]] T* GetComponent() const
    {
        for (const auto& c : m_components)
        {
            if (c->m_destroyed)
                continue;
            // A final type has no subclasses: its exact type answers, far cheaper than a cast.
            if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
            {
                if (SameType(typeid(*c), typeid(T)))
                    return static_cast<T*>(c.get());
            }
            else if (auto* typed = dynamic_cast<T*>(c.get()))
                return typed;
        }
        return nullptr;
    }

    // Any allocator: hot paths collect into pooled lists.
    template <class T, class A> void GetComponents(std::vector<T*, A>& out) const
    {
        for (const auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* typed = dynamic_cast<T*>(c.get()))
                    out.push_back(typed);
    }

    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !m_activeInHierarchy)
            return nullptr;
        if (T* own = GetComponent<T>())
            return own;
        for (Transform* child : m_transform.Children())
            if (T* found = child->GetGameObject().GetComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }

    template <class T, class A>
    void GetComponentsInChildren(std::vector<T*, A>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !m_activeInHierarchy)
            return;
        GetComponents(out);
        for (Transform* child : m_transform.Children())
            child->GetGameObject().GetComponentsInChildren(out, includeInactive);
    }

    template <class T> [[nodiscard]] T* GetComponentInParent() const
    {
        for (const Transform* t = &m_transform; t; t = t->Parent())
            if (T* found = t->GetGameObject().GetComponent<T>())
                return found;
        return nullptr;
    }

    // Components in the order added (destroyed ones are gone only at the end of the frame).
    [[nodiscard]] const ComponentList& Components() const noexcept { return m_components; }

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string_view name);
    void AttachComponent(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();

    // The fields before the transform fill 88 bytes, so that in an object starting on a cache
    // line (as a template's are carved) the transform's pose sits alone in the third line.
    World* m_world;
    const std::string* m_name;  // interned: objects are named from a small set, and naming allocates nothing
    ComponentList m_components; // cleared by the destructor while the transform still stands
    int m_layer = 0;
    int m_sceneId = 0; // meaningful on roots
    Transform m_transform;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_underConstruction = false; // a template is still being built: no hooks yet
    bool m_destroying = false;        // inside its destruction: counts as inactive
    bool m_hasDeadComponents = false; // destroyed components wait for the end of the frame
    size_t m_worldIndex = 0;
    static inline uint64_t s_layerChanges = 0;
};

template <class T> T* Component::GetComponent() const
{
    return GetGameObject().GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return GetGameObject().GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const
{
    return GetGameObject().GetComponentInParent<T>();
}

} // namespace Engine
