/*
 * Builds a named template into an inactive object under the last part of its path, leaving
 * activation to the caller, and destroys such objects at once without keeping them for reuse.
 */
#include "External/Realtime/Network/TemplatePool.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/Templates.h"

namespace Realtime
{

Engine::GameObject* TemplatePool::Instantiate(const std::string& name, const Engine::Vector3& position,
                                              const Engine::Quaternion& rotation)
{
    const Engine::Template objectTemplate = Engine::Templates::Load(name);
    if (!objectTemplate)
    {
        Engine::Log::Error("[Realtime] no object template \"" + name + "\" to instantiate");
        return nullptr;
    }
    // Only the last part of the path names the object: "props/Crate" gives "Crate".
    const size_t slash = name.find_last_of('/');
    // Deactivated while it is built: no component wakes before the caller activates it.
    return &Engine::World::Current().BuildObject(
        [&](Engine::GameObject& root)
        {
            // Must come before the builder, which would otherwise add components to an active
            // object.
            root.SetActive(false);
            objectTemplate.Builder()(root);
        },
        nullptr, position, rotation, slash == std::string::npos ? name : name.substr(slash + 1));
}

void TemplatePool::Destroy(Engine::GameObject& instance)
{
    Engine::Destroy(instance);
}

} // namespace Realtime
