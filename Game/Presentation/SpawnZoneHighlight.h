#pragma once
// Shows where a drag may end: its visual (the zone's outline on the water) is shown exactly
// while the launcher has a preview whose drop zone is this one.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class GameObject;
}

namespace Game
{

class ShipSpawnerDragAndDrop;
class ShipSpawnerZone;

class SpawnZoneHighlight final : public Engine::Component
{
public:
    Engine::Ref<ShipSpawnerDragAndDrop> spawner;
    Engine::Ref<ShipSpawnerZone> zone;
    Engine::Ref<Engine::GameObject> visual;

    void Awake() override;
    // After the launcher has handled the frame's pointer events.
    void LateUpdate() override;
};

} // namespace Game
