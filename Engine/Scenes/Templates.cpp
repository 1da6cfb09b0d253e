/*
 * Keeps object builders by path and runs them in the current world. Load gives a Template that
 * points into the registry, and Instantiate passes its builder to World::BuildObject with a pose,
 * a parent and a name taken from the path. Registering a path again changes what existing handles
 * build.
 */
#include "Engine/Scenes/Templates.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace Engine
{
namespace
{
// Map nodes do not move, so a Template can point at its key while other paths are added.
std::map<std::string, std::unique_ptr<TemplateBuilder>, std::less<>>& Registry()
{
    static std::map<std::string, std::unique_ptr<TemplateBuilder>, std::less<>> registry;
    return registry;
}

// "Ships/Sloop" gives "Sloop"; a path without a slash is returned whole. The result views the
// caller's text and must not outlive it.
std::string_view LastElement(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
} // namespace

const std::string& Template::Path() const noexcept
{
    static const std::string none;
    return m_path ? *m_path : none;
}

void Templates::Register(std::string path, TemplateBuilder builder)
{
    // Must precede the move of path below, since the name is a view into it.
    GameObject::ReserveName(LastElement(path)); // the root's name, taken at load
    // Replacing keeps the builder's address: Template handles already given out stay valid.
    auto& slot = Registry()[std::move(path)];
    if (slot)
        *slot = std::move(builder);
    else
        slot = std::make_unique<TemplateBuilder>(std::move(builder));
}

Template Templates::Load(std::string_view path)
{
    auto it = Registry().find(path);
    if (it == Registry().end())
        return {};
    return Template(it->first, it->second.get());
}

GameObject& Instantiate(const Template& objectTemplate, Transform* parent)
{
    if (!objectTemplate)
        throw std::invalid_argument("Instantiate: invalid template");
    // The new root starts at the parent's own position and rotation, or at the origin unrotated
    // when there is no parent.
    const Vector3 position = parent ? parent->Position() : Vectors::Zero;
    const Quaternion rotation = parent ? parent->Rotation() : IdentityRotation;
    return Instantiate(objectTemplate, position, rotation, parent);
}

GameObject& Instantiate(const Template& objectTemplate, const Vector3& position, const Quaternion& rotation,
                        Transform* parent)
{
    // Builder() dereferences its pointer, which is null in an invalid template.
    if (!objectTemplate)
        throw std::invalid_argument("Instantiate: invalid template");
    return World::Current().BuildObject(objectTemplate.Builder(), parent, position, rotation,
                                        LastElement(objectTemplate.Path()));
}

} // namespace Engine
