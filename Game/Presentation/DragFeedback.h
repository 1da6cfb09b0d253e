#pragma once
// What a player sees of a launch by drag and drop: a marker on the water under the preview
// (green where the ship may be dropped, red where not, as wide as the clearance kept from
// other ships), the spawn zone outlined while a drag lasts, a finger under the mouse, and a
// short message where a release launched nothing. Lack of energy has its own message
// (NotEnoughEnergyMessages); the others are shown here.

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Game/Match/ShipSpawnerDragAndDrop.h"

namespace Engine
{
class Canvas;
class GameObject;
} // namespace Engine

namespace Game
{
class MouseFinger;
}

namespace Game::Visuals
{

inline constexpr const char* REFUSAL_MESSAGE = "Presentation/UI/RefusalMessage";
inline constexpr const char* VALID_PLACEMENT = "ValidPlacement";
inline constexpr const char* INVALID_PLACEMENT = "InvalidPlacement";
inline constexpr const char* ZONE_HIGHLIGHT = "ZoneHighlight";

struct DragFeedback
{
    Engine::Ref<MouseFinger> finger;
};

// Builds the placement markers, the zones' outlines and the finger (on `hudCanvas`), and
// hands them to the spawner. `clearance` is the no-spawn radius of the simulation.
DragFeedback DressSpawner(ShipSpawnerDragAndDrop& spawner, float clearance, Engine::Canvas* hudCanvas);

// The player-visible text of a refusal, or null for the ones shown elsewhere.
[[nodiscard]] const char* RefusalText(ShipSpawnerDragAndDrop::Refusal refusal) noexcept;
// Floats the refusal's text up from `where` (nothing for a refusal without a text).
void ShowRefusal(ShipSpawnerDragAndDrop::Refusal refusal, const Engine::Vector3& where);

} // namespace Game::Visuals
