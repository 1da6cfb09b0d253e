#pragma once
// What a scene controller type declares about its scene, as static members of the type
// (inherited ones count, as members of a base class do):
//
//   static constexpr const char* SCENE_NAME = "LobbyScene";            // SceneName
//   static constexpr bool SCENE_START_UP = true;                       // SceneStartUp
//   static constexpr int SCENE_POPUP_PRIORITY = 5;                     // ScenePopupPriority
//   using ScenePopupLocations = SceneTypes<LobbySceneController>;      // ScenePopupLocations
//
// Absent members mean: no scene name (the type cannot be opened), not a start-up scene,
// priority 0, a popup that may show anywhere. The scene manager works with controller types
// at run time (TypeKey), so a type's declarations are read once into a table the first time
// the type is named (SceneManagerHelpers::Declare) and looked up by type from then on.

#include "Engine/Core/TypeInfo.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game
{

// A list of scene controller types, for ScenePopupLocations.
template <class... T> struct SceneTypes
{
};

// One type's declarations.
struct SceneDeclaration
{
    std::string sceneName;                  // empty: the type cannot be opened
    std::vector<Engine::TypeKey> locations; // a popup shows only while one of these is open
    int priority = 0;                       // higher wins among queued scenes
    bool startUp = false;                   // may be the first scene, opened without a request
};

namespace Detail
{
template <class T> consteval const char* DeclaredSceneName()
{
    if constexpr (requires { T::SCENE_NAME; })
        return T::SCENE_NAME;
    else
        return "";
}
template <class T> consteval bool DeclaredStartUp()
{
    if constexpr (requires { T::SCENE_START_UP; })
        return T::SCENE_START_UP;
    else
        return false;
}
template <class T> consteval int DeclaredPriority()
{
    if constexpr (requires { T::SCENE_POPUP_PRIORITY; })
        return T::SCENE_POPUP_PRIORITY;
    else
        return 0;
}
template <class... L> void AppendLocations(std::vector<Engine::TypeKey>& out, SceneTypes<L...>);
} // namespace Detail

class SceneManagerHelpers
{
public:
    // Reads T's declarations into the table (and those of its location types); idempotent.
    template <class T> static void Declare();

    // The declared scene name, or the empty text for a type that declares none (or was
    // never declared).
    [[nodiscard]] static std::string GetSceneName(Engine::TypeKey type);
    // The declared location types, or a new empty list.
    [[nodiscard]] static std::vector<Engine::TypeKey> GetSceneLocations(Engine::TypeKey type);
    [[nodiscard]] static int GetScenePriority(Engine::TypeKey type);
    [[nodiscard]] static bool IsSceneStartUp(Engine::TypeKey type);
    // The whole declaration of a declared type, or null.
    [[nodiscard]] static const SceneDeclaration* GetDeclaration(Engine::TypeKey type);

private:
    static void Store(Engine::TypeKey type, SceneDeclaration declaration);
    [[nodiscard]] static bool IsDeclared(Engine::TypeKey type);
};

// A map from controller type to a value computed once by `getter`.
template <class T> class SceneAttributesCache
{
public:
    explicit SceneAttributesCache(std::function<T(Engine::TypeKey)> getter) : m_getter(std::move(getter)) {}

    const T& Get(Engine::TypeKey type)
    {
        auto it = m_values.find(type);
        if (it == m_values.end())
            it = m_values.emplace(type, m_getter(type)).first;
        return it->second;
    }

private:
    std::function<T(Engine::TypeKey)> m_getter;
    std::unordered_map<Engine::TypeKey, T, Engine::TypeKeyHash> m_values;
};

template <class T> void SceneManagerHelpers::Declare()
{
    const Engine::TypeKey type = Engine::TypeKeyOf<T>();
    if (IsDeclared(type))
        return;
    SceneDeclaration declaration;
    declaration.sceneName = Detail::DeclaredSceneName<T>();
    declaration.startUp = Detail::DeclaredStartUp<T>();
    declaration.priority = Detail::DeclaredPriority<T>();
    Store(type, declaration);
    if constexpr (requires { typename T::ScenePopupLocations; })
    {
        Detail::AppendLocations(declaration.locations, typename T::ScenePopupLocations{});
        Store(type, std::move(declaration));
    }
}

template <class... L> void Detail::AppendLocations(std::vector<Engine::TypeKey>& out, SceneTypes<L...>)
{
    (SceneManagerHelpers::Declare<L>(), ...);
    (out.push_back(Engine::TypeKeyOf<L>()), ...);
}

} // namespace Game
