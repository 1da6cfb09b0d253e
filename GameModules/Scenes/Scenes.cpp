#include "GameModules/Scenes/Scenes.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

namespace Game
{
namespace
{
struct ManagerHandle
{
    Engine::World* world = nullptr;
    Engine::Ref<SceneManagerWrapper> wrapper;
};

ManagerHandle& Handle()
{
    static ManagerHandle handle;
    return handle;
}
} // namespace

SceneManagerWrapper& Scenes::manager()
{
    ManagerHandle& handle = Handle();
    Engine::World& world = Engine::World::Current();
    // A Ref from an earlier world is dead; a new world gets its own manager.
    if (handle.world != &world || !handle.wrapper)
    {
        Engine::GameObject& object = Engine::GameObject::Create("SceneManager");
        Engine::KeepAcrossLoads(object);
        handle.wrapper = &object.AddComponent<SceneManagerWrapper>();
        handle.world = &world;
    }
    return *handle.wrapper;
}

bool Scenes::NothingToShow()
{
    return manager().nothingToShow();
}

} // namespace Game
