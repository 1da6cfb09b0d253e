#pragma once
// The service registry: one instance per exact key type. An instance registered under an
// interface is found only through that interface. Main thread only.

#include "Engine/Core/Object.h"
#include "Engine/Core/TypeInfo.h"

#include <concepts>
#include <memory>
#include <unordered_map>

namespace Game
{

class Services
{
public:
    // Replaces any entry for T; null unregisters T.
    template <class T> static void Set(std::shared_ptr<T> value)
    {
        auto& map = Instances();
        map.erase(Engine::TypeKeyOf<T>());
        if (value)
            map.emplace(Engine::TypeKeyOf<T>(),
                        Entry{std::static_pointer_cast<void>(std::move(value)), nullptr});
    }

    // Registers an engine object that the world owns (a component of a kept scene object)
    // under T. The registry holds no ownership: once the object is destroyed, Get answers
    // null instead of a dangling pointer.
    template <class T, class U>
    requires std::derived_from<U, Engine::Object> && std::convertible_to<U*, T*>
    static void SetUnowned(U* value)
    {
        auto& map = Instances();
        map.erase(Engine::TypeKeyOf<T>());
        if (value)
            map.emplace(Engine::TypeKeyOf<T>(),
                        Entry{std::shared_ptr<void>(static_cast<T*>(value), [](void*) {}), value->Handle()});
    }

    // The instance under exactly T, or null. Never creates anything.
    template <class T> [[nodiscard]] static T* Get() { return static_cast<T*>(Find(Engine::TypeKeyOf<T>())); }
    // Shares ownership of a service registered with Set; null for unowned objects.
    template <class T> [[nodiscard]] static std::shared_ptr<T> GetShared()
    {
        auto& map = Instances();
        auto it = map.find(Engine::TypeKeyOf<T>());
        if (it == map.end() || it->second.liveness)
            return nullptr;
        return std::static_pointer_cast<T>(it->second.instance);
    }

    template <class T> [[nodiscard]] static bool Has() { return Get<T>() != nullptr; }

    // Forgets every service; for tests and for a clean shutdown.
    static void Clear() { Instances().clear(); }

private:
    struct Entry
    {
        std::shared_ptr<void> instance;
        std::shared_ptr<Engine::ObjectHandle> liveness; // set for engine objects the world owns
    };

    static void* Find(Engine::TypeKey type)
    {
        auto& map = Instances();
        auto it = map.find(type);
        if (it == map.end())
            return nullptr;
        if (it->second.liveness && !it->second.liveness->object)
            return nullptr;
        return it->second.instance.get();
    }

    static std::unordered_map<Engine::TypeKey, Entry, Engine::TypeKeyHash>& Instances()
    {
        static std::unordered_map<Engine::TypeKey, Entry, Engine::TypeKeyHash> instances(10);
        return instances;
    }
};

} // namespace Game
