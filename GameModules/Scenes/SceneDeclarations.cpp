/*
 * Keeps one table for the whole process from controller type to declaration. Declare fills it
 * through Store, and the single-value getters read it through GetDeclaration, falling back to a
 * default for a type that is not in it.
 */
#include "GameModules/Scenes/SceneDeclarations.h"

namespace Game
{
namespace
{
std::unordered_map<Engine::TypeKey, SceneDeclaration, Engine::TypeKeyHash>& Table()
{
    // Built on first use, so a call during static initialization finds it ready.
    static std::unordered_map<Engine::TypeKey, SceneDeclaration, Engine::TypeKeyHash> table;
    return table;
}
} // namespace

void SceneManagerHelpers::Store(Engine::TypeKey type, SceneDeclaration declaration)
{
    // Replaces an earlier entry because Declare stores twice: first without locations, so that
    // types naming each other as locations do not recurse for ever, then with them.
    Table().insert_or_assign(type, std::move(declaration));
}

bool SceneManagerHelpers::IsDeclared(Engine::TypeKey type)
{
    return Table().contains(type);
}

const SceneDeclaration* SceneManagerHelpers::GetDeclaration(Engine::TypeKey type)
{
    // The pointer outlives later insertions: unordered_map does not move its elements when it
    // grows.
    auto it = Table().find(type);
    return it == Table().end() ? nullptr : &it->second;
}

std::string SceneManagerHelpers::GetSceneName(Engine::TypeKey type)
{
    const SceneDeclaration* declaration = GetDeclaration(type);
    return declaration ? declaration->sceneName : std::string();
}

std::vector<Engine::TypeKey> SceneManagerHelpers::GetSceneLocations(Engine::TypeKey type)
{
    const SceneDeclaration* declaration = GetDeclaration(type);
    return declaration ? declaration->locations : std::vector<Engine::TypeKey>();
}

int SceneManagerHelpers::GetScenePriority(Engine::TypeKey type)
{
    const SceneDeclaration* declaration = GetDeclaration(type);
    return declaration ? declaration->priority : 0;
}

bool SceneManagerHelpers::IsSceneStartUp(Engine::TypeKey type)
{
    const SceneDeclaration* declaration = GetDeclaration(type);
    return declaration && declaration->startUp;
}

} // namespace Game
