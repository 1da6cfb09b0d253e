#pragma once
// Makes networked objects from templates by resource name: the instance comes back inactive,
// so that its networking can be set up before any of its components wake.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

#include <string>

namespace Realtime
{

class TemplatePool
{
public:
    // An inactive instance of the template at `name`, or null (logged) when there is none.
    [[nodiscard]] Engine::GameObject* Instantiate(const std::string& name, const Engine::Vector3& position,
                                                  const Engine::Quaternion& rotation);
    // Destroys the instance (the pool keeps nothing back).
    void Destroy(Engine::GameObject& instance);
};

} // namespace Realtime
