#pragma once
// A small pool of inactive template instances, kept as children of the pool's object. A
// concrete pool derives from it and hands it its template.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/Templates.h"

#include <algorithm>
#include <deque>
#include <string>

namespace Game
{

template <class T> class GenericObjectPool : public Engine::Component
{
public:
    // Adds instances until `count` are queued.
    void Prewarm(int count)
    {
        DropDestroyed();
        if (static_cast<int>(m_objects.size()) < count)
            AddObjects(count - static_cast<int>(m_objects.size()));
    }

    // The oldest queued instance, inactive (the caller activates it); one is made when the
    // queue is empty. Null only when the template has no T.
    T* Get()
    {
        DropDestroyed();
        if (m_objects.empty())
            AddObjects(1);
        if (m_objects.empty())
            return nullptr;
        T* instance = m_objects.front().Get();
        m_objects.pop_front();
        return instance;
    }

    // Deactivates the instance and queues it again. Returning one that is already queued
    // is ignored: it would otherwise be handed out twice.
    void ReturnToPool(T& objectToReturn)
    {
        if (std::any_of(m_objects.begin(), m_objects.end(),
                        [&](const auto& r) { return r.Is(&objectToReturn); }))
        {
            Engine::Log::Warning("GenericObjectPool: an instance was returned twice");
            return;
        }
        objectToReturn.GetGameObject().SetActive(false);
        m_objects.emplace_back(objectToReturn);
    }

    // Instantiates `count` instances under this object, deactivates and queues them.
    void AddObjects(int count)
    {
        if (!m_template)
        {
            Engine::Log::Error("GenericObjectPool: no template \"" + m_templatePath + "\" to instantiate");
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            Engine::GameObject& instance = Engine::Instantiate(m_template, Engine::Vectors::Zero,
                                                               Engine::IdentityRotation, &GetTransform());
            T* component = instance.GetComponent<T>();
            if (!component)
            {
                Engine::Log::Error("GenericObjectPool: template \"" + m_templatePath + "\" has no " +
                                   Engine::ShortTypeNameOf<T>());
                Engine::DestroyImmediate(instance);
                return;
            }
            instance.SetActive(false);
            m_objects.emplace_back(*component);
        }
    }

    [[nodiscard]] int QueuedCount() const noexcept { return static_cast<int>(m_objects.size()); }

protected:
    // `templatePath` names the template in reports when it could not be loaded.
    explicit GenericObjectPool(Engine::Template objectTemplate, std::string templatePath = {})
        : m_template(std::move(objectTemplate)),
          m_templatePath(m_template ? m_template.Path() : std::move(templatePath))
    {
    }

private:
    // Instances destroyed by others while queued are never handed out.
    void DropDestroyed()
    {
        std::erase_if(m_objects, [](const Engine::Ref<T>& r) { return !r; });
    }

    Engine::Template m_template;
    std::string m_templatePath;
    std::deque<Engine::Ref<T>> m_objects; // inactive, oldest first
};

} // namespace Game
