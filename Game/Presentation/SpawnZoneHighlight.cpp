/*
 * Starts with the outline hidden, then polls the launcher each frame and switches the outline to
 * match.
 */
#include "Game/Presentation/SpawnZoneHighlight.h"

#include "Engine/Core/GameObject.h"
#include "Game/Match/ShipSpawnerDragAndDrop.h"
#include "Game/Match/ShipSpawnerZone.h"

namespace Game
{

void SpawnZoneHighlight::Awake()
{
    if (visual)
        visual->SetActive(false);
}

void SpawnZoneHighlight::LateUpdate()
{
    Engine::GameObject* shown = visual.Get();
    if (!shown)
        return;
    const ShipSpawnerDragAndDrop* launcher = spawner.Get();
    // The zone test matters: without it an empty zone would equal a null drop zone and show the
    // outline.
    const bool dragging = launcher && launcher->Preview() && zone && launcher->DropZone() == zone.Get();
    if (shown->IsActiveSelf() != dragging)
        shown->SetActive(dragging);
}

} // namespace Game
