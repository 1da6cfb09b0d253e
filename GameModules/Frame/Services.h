#pragma once
// The service registry: one instance per exact key type. An instance registered under an
// interface is found only through that interface. Main thread only.

#include "Engine/Core/TypeInfo.h"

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
            map.emplace(Engine::TypeKeyOf<T>(), std::static_pointer_cast<void>(std::move(value)));
    }
    // Registers an object that lives elsewhere (a component of a kept scene object); the
    // registry does not own it.
    template <class T> static void SetUnowned(T* value)
    {
        Set<T>(value ? std::shared_ptr<T>(value, [](T*) {}) : std::shared_ptr<T>());
    }

    // The instance under exactly T, or null.
    template <class T> [[nodiscard]] static T* Get()
    {
        auto& map = Instances();
        auto it = map.find(Engine::TypeKeyOf<T>());
        return it == map.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T> [[nodiscard]] static std::shared_ptr<T> GetShared()
    {
        auto& map = Instances();
        auto it = map.find(Engine::TypeKeyOf<T>());
        return it == map.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    template <class T> [[nodiscard]] static bool Has() { return Get<T>() != nullptr; }

    // Forgets every service; for tests and for a clean shutdown.
    static void Clear() { Instances().clear(); }

private:
    static std::unordered_map<Engine::TypeKey, std::shared_ptr<void>>& Instances()
    {
        static std::unordered_map<Engine::TypeKey, std::shared_ptr<void>> instances(10);
        return instances;
    }
};

} // namespace Game
