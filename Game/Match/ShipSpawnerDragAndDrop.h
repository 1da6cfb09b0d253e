#pragma once
// Launching by drag and drop: press a docked ship, drag its ghost preview over the spawn
// zone (checked each move for zone bounds, energy and clearance) and release to pay and
// launch a copy. Receives the pointer events of an interface element covering the sea.
// A press on a docked ship that cannot be paid for, and a release that launches nothing,
// are answered (a player must see why nothing happened): lack of energy posts
// OnNotEnoughEnergy, and every refusal is told to onRefused.

#include "Engine/Core/Component.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/PointerEvents.h"
#include "Game/Ships/ShipDef.h"

#include <functional>
#include <memory>
#include <optional>

namespace Game
{

class Ship;
class PlayerEnergy;
class ShipSpawnerZone;
class SelectableShipMarker;
class InterfaceLinking;
struct ShipsConfig;
struct SimulationConfig;

class ShipSpawnerDragAndDrop final : public Engine::Component,
                                     public Engine::IPointerDownHandler,
                                     public Engine::IPointerUpHandler,
                                     public Engine::IBeginDragHandler,
                                     public Engine::IDragHandler,
                                     public Engine::IEndDragHandler,
                                     public Engine::IPointerCancelHandler
{
public:
    std::shared_ptr<const ShipsConfig> shipsConfig;
    std::shared_ptr<const SimulationConfig> simulationConfig;
    Engine::Ref<ShipSpawnerZone> shipSpawnerPlayerZone;
    Engine::Ref<ShipSpawnerZone> shipSpawnerEnemyZone;
    Engine::Ref<Engine::Transform> shipPreviewContainer;
    Engine::LayerMask selectableShipMask;
    Engine::Ref<PlayerEnergy> localPlayerEnergy;
    Engine::Ref<PlayerEnergy> enemyEnergy;
    Engine::Ref<Engine::GameObject> validPlacementEffect;
    Engine::Ref<Engine::GameObject> invalidPlacementEffect;

    // Why a press or a release launched nothing.
    enum class Refusal
    {
        None,
        NotEnoughEnergy, // the side cannot pay for the ship
        OutsideZone,     // released off the spawn zone
        TooClose,        // released too near a ship on the sea
    };

    // Told, each frame after all updates, whether a drag is in progress (the finger
    // indicator listens).
    std::function<void(bool dragging)> onShowFinger;
    // Told of every refused press or release, with the world point concerned.
    std::function<void(Refusal, const Engine::Vector3& where)> onRefused;

    struct Placement
    {
        Engine::Vector3 position{0.0f};
        Engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool valid = false;
        Refusal refusal = Refusal::None; // the first reason the spot is not valid
    };

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    void OnBeginDrag(const Engine::PointerEventData& eventData) override;
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnEndDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerCancel(const Engine::PointerEventData& eventData) override;

    // The docked ship under the pointer when the match runs and its side can pay for it.
    [[nodiscard]] SelectableShipMarker* ShouldStartDragging(const Engine::PointerEventData& eventData) const;
    void CreatePreview(SelectableShipMarker& marker);
    void RepositionPreview(const Engine::Vector2& screenPosition);
    [[nodiscard]] Placement FindPreviewPosition(const Engine::Vector2& screenPosition) const;
    // The camera ray's point on the zone's plane; false when it misses the plane or the zone.
    [[nodiscard]] bool GetPlanePoint(const Engine::Vector2& screenPosition, Engine::Vector3& point) const;
    // Pays and launches when the last spot was valid and is still affordable.
    Ship* TryToSpawnShip();
    void DestroyPreview();

    [[nodiscard]] Ship* Preview() const noexcept { return m_preview.Get(); }
    [[nodiscard]] bool PreviewPositionIsValid() const noexcept { return m_previewPositionIsValid; }
    // Why the preview's current spot is not valid (None while it is).
    [[nodiscard]] Refusal PreviewRefusal() const noexcept { return m_previewRefusal; }
    // The zone a drop goes to: the enemy's for a ship taken from the enemy's dock.
    [[nodiscard]] ShipSpawnerZone* DropZone() const;
    // Whether the finger indicator should show (a drag is in progress).
    [[nodiscard]] bool ShowFinger() const noexcept { return m_showFinger; }
    [[nodiscard]] Ship* LastSpawnedShip() const noexcept { return m_lastSpawned.Get(); }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    // The docked ship under the pointer (null when none or when the match is over), and
    // whether its side can pay for it.
    [[nodiscard]] SelectableShipMarker* PressedMarker(const Engine::PointerEventData& eventData,
                                                      bool& affordable) const;
    void Refuse(Refusal refusal, const Engine::Vector3& where);
    [[nodiscard]] PlayerEnergy* PayingPool(bool enemy) const;
    [[nodiscard]] int32_t CostOf(const ShipDef& def) const;

    Engine::Ref<InterfaceLinking> m_interfaceLinking;
    Engine::Ref<SelectableShipMarker> m_shipMarker;
    Engine::Ref<Ship> m_preview;
    Engine::Ref<Ship> m_lastSpawned;
    ShipDef m_shipToSpawn;         // kept between drags: assigning the next one reuses its lists
    bool m_hasShipToSpawn = false; // m_shipToSpawn is the dragged marker's
    bool m_previewPositionIsValid = false;
    Refusal m_previewRefusal = Refusal::None;
    bool m_shipToSpawnIsEnemy = false;
    bool m_showFinger = false;
};

} // namespace Game
