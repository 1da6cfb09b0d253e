/*
 * Turns pointer events into a launch. A press on a docked ship its side can pay for hides that
 * ship and builds a ghost, each move places the ghost and judges the spot, and the release pays
 * and builds the real ship. RepositionPreview stores its verdict in the members, and
 * TryToSpawnShip trusts that stored verdict for the spot, so a reposition has to come before a
 * launch. DestroyPreview ends a drag whether or not it launched anything, and brings the docked
 * ship back.
 */
#include "Game/Match/ShipSpawnerDragAndDrop.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

#include <vector>

namespace Game
{

namespace
{
void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown)
{
    if (object)
        object->SetActive(shown);
}
} // namespace

void ShipSpawnerDragAndDrop::Awake()
{
    SetShown(validPlacementEffect, false);
    SetShown(invalidPlacementEffect, false);
}

void ShipSpawnerDragAndDrop::Start()
{
    m_interfaceLinking = InterfaceLinking::Find();
    m_shipToSpawn.attachments.reserve(16); // a hull's slots: the first drag copies into this room
}

void ShipSpawnerDragAndDrop::LateUpdate()
{
    m_showFinger = static_cast<bool>(m_preview);
    if (onShowFinger)
        onShowFinger(m_showFinger);
}

void ShipSpawnerDragAndDrop::Refuse(Refusal refusal, const Engine::Vector3& where)
{
    if (refusal == Refusal::NotEnoughEnergy)
        if (IEventBus* bus = Services::Get<IEventBus>())
            bus->Post(OnNotEnoughEnergy{});
    if (onRefused)
        onRefused(refusal, where);
}

ShipSpawnerZone* ShipSpawnerDragAndDrop::DropZone() const
{
    // The side flag survives the end of a drag, so it counts only while a ghost exists; otherwise
    // the player's zone is the answer.
    return (m_preview && m_shipToSpawnIsEnemy) ? shipSpawnerEnemyZone.Get() : shipSpawnerPlayerZone.Get();
}

PlayerEnergy* ShipSpawnerDragAndDrop::PayingPool(bool enemy) const
{
    return enemy ? enemyEnergy.Get() : localPlayerEnergy.Get();
}

int32_t ShipSpawnerDragAndDrop::CostOf(const ShipDef& def) const
{
    // A missing configuration makes a ship cost 0. PressedMarker and TryToSpawnShip check the
    // configuration beforehand, so this zero does not give a free launch.
    return shipsConfig ? def.GetEnergyCost(*shipsConfig) : 0;
}

void ShipSpawnerDragAndDrop::OnPointerDown(const Engine::PointerEventData& eventData)
{
    bool affordable = false;
    SelectableShipMarker* marker = PressedMarker(eventData, affordable);
    if (marker && affordable)
    {
        CreatePreview(*marker);
        // The spot is judged right at the press, so the ghost stands under the finger even if no
        // move event follows.
        RepositionPreview(eventData.position);
    }
    else if (marker)
        Refuse(Refusal::NotEnoughEnergy, marker->GetTransform().Position());
}

// There are three outcomes: null when there is nothing to pick up, a marker with `affordable`
// false for a press that must be refused, and a marker with `affordable` true for one that starts
// a drag.
SelectableShipMarker* ShipSpawnerDragAndDrop::PressedMarker(const Engine::PointerEventData& eventData,
                                                            bool& affordable) const
{
    affordable = false;
    if (IsMatchOver() || !shipsConfig)
        return nullptr;
    SelectableShipMarker* marker = nullptr;
    if (!Operations::IsPointingAtSelectableShip(eventData.position, selectableShipMask, marker) || !marker ||
        !marker->ship)
        return nullptr;
    const PlayerEnergy* pool = PayingPool(!marker->ship->BelongsToLocalPlayer());
    // The full price must be there: a pool at 2.9 cannot pay for a ship costing 3. A side without
    // a pool can pay for nothing.
    affordable = pool && pool->CurrentEnergy() >= static_cast<float>(CostOf(marker->shipDef));
    return marker;
}

SelectableShipMarker*
ShipSpawnerDragAndDrop::ShouldStartDragging(const Engine::PointerEventData& eventData) const
{
    bool affordable = false;
    SelectableShipMarker* marker = PressedMarker(eventData, affordable);
    return affordable ? marker : nullptr;
}

void ShipSpawnerDragAndDrop::CreatePreview(SelectableShipMarker& marker)
{
    // A drag still open is closed first, which brings its docked ship back. This must precede the
    // assignments below, since DestroyPreview clears the marker and m_hasShipToSpawn.
    DestroyPreview();
    m_shipMarker = &marker;
    // The definition is copied, so pricing and launching no longer depend on the marker staying
    // alive.
    m_shipToSpawn = marker.shipDef;
    m_hasShipToSpawn = true;
    const bool enemy = marker.ship && !marker.ship->BelongsToLocalPlayer();
    marker.GetGameObject().SetActive(false);

    // The ghost is built for the local player even when the ship comes from the enemy's dock;
    // m_shipToSpawnIsEnemy decides the zone, the pool and the side of the real ship.
    Ship* preview = Operations::InstantiateShip(m_shipToSpawn, *shipsConfig, shipPreviewContainer.Get(),
                                                Engine::Vector3(0.0f), Engine::IdentityRotation,
                                                PlayerId::LocalPlayer, true);
    if (preview)
    {
        // The ghost must not take part in the battle: it is made passive, physics does not move
        // its bodies, and its colliders are switched off.
        SetPassiveObject(preview->GetGameObject(), true);
        SetBodiesKinematic(preview->GetGameObject(), true);
        std::vector<Engine::Collider*, Engine::PoolAllocator<Engine::Collider*>> colliders; // every drag's
        preview->GetGameObject().GetComponentsInChildren(colliders, true);
        for (Engine::Collider* collider : colliders)
            collider->SetEnabled(false);
        if (enemy)
            preview->GetTransform().Rotate(Engine::EulerDegrees(0.0f, 180.0f, 0.0f));
        m_preview = preview;
    }
    m_previewPositionIsValid = false;
    m_previewRefusal = Refusal::None;
    // This has to be set before the next RepositionPreview, which picks the zone, the pool and the
    // heading by it.
    m_shipToSpawnIsEnemy = enemy;
}

void ShipSpawnerDragAndDrop::OnBeginDrag(const Engine::PointerEventData& eventData)
{
    RepositionPreview(eventData.position);
}

void ShipSpawnerDragAndDrop::OnDrag(const Engine::PointerEventData& eventData)
{
    RepositionPreview(eventData.position);
}

void ShipSpawnerDragAndDrop::OnEndDrag(const Engine::PointerEventData& eventData)
{
    RepositionPreview(eventData.position);
}

void ShipSpawnerDragAndDrop::RepositionPreview(const Engine::Vector2& screenPosition)
{
    // Drag events also arrive when the press picked up nothing; without a ghost they change
    // nothing.
    if (!m_preview)
        return;
    const Placement placement = FindPreviewPosition(screenPosition);
    // The ghost follows the finger to a spot that is not valid as well; only the effect shown
    // there differs.
    m_preview->GetTransform().SetPositionAndRotation(placement.position, placement.rotation);
    m_previewPositionIsValid = placement.valid;
    m_previewRefusal = placement.refusal;
    SetShown(validPlacementEffect, placement.valid);
    SetShown(invalidPlacementEffect, !placement.valid);
    for (const auto* effect : {&validPlacementEffect, &invalidPlacementEffect})
        if (*effect)
            (*effect)->GetTransform().SetPosition(placement.position);
}

ShipSpawnerDragAndDrop::Placement
ShipSpawnerDragAndDrop::FindPreviewPosition(const Engine::Vector2& screenPosition) const
{
    Placement placement;
    placement.valid = GetPlanePoint(screenPosition, placement.position);
    if (!placement.valid)
        placement.refusal = Refusal::OutsideZone;
    placement.rotation =
        m_shipToSpawnIsEnemy ? Engine::EulerDegrees(0.0f, 180.0f, 0.0f) : Engine::IdentityRotation;
    // Keeps the first reason and ignores later ones. Checks run in the order zone, energy,
    // clearance, so a spot off the zone with too little energy is reported as OutsideZone.
    const auto refuse = [&placement](Refusal refusal)
    {
        if (placement.valid)
            placement.refusal = refusal;
        placement.valid = false;
    };
    // Energy is compared again on each move because the pool can change during the drag, so a spot
    // can turn valid or invalid without the finger leaving it.
    const PlayerEnergy* pool = PayingPool(m_shipToSpawnIsEnemy);
    if (!pool || (m_hasShipToSpawn && pool->CurrentEnergy() < static_cast<float>(CostOf(m_shipToSpawn))))
        refuse(Refusal::NotEnoughEnergy);
    const float radius = simulationConfig ? simulationConfig->controls.shipNoSpawnAreaRadius : 0.5f;
    if (IsSpawnPointBlocked(placement.position, radius, m_preview.Get()))
        refuse(Refusal::TooClose);
    return placement;
}

bool ShipSpawnerDragAndDrop::GetPlanePoint(const Engine::Vector2& screenPosition,
                                           Engine::Vector3& point) const
{
    const ShipSpawnerZone* zone = DropZone();
    if (!zone)
        return false;
    // The point is filled in before the checks that can fail, so with no camera or a ray that
    // misses the plane the ghost stands at the zone's own position.
    point = zone->GetTransform().Position();
    const Engine::Camera* camera = Operations::PointingCamera();
    if (!camera)
        return false;
    const Engine::Ray ray = camera->ScreenPointToRay(screenPosition);
    // The plane is horizontal and passes through the zone's position. With the zone at height 0, a
    // ray going straight down from height 10 meets it at height 0 directly below; Contains then
    // decides whether that point is inside.
    const Engine::Plane plane(Engine::Vectors::Up, point);
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    point = ray.GetPoint(enter);
    return zone->Contains(point);
}

void ShipSpawnerDragAndDrop::OnPointerUp(const Engine::PointerEventData& eventData)
{
    // The release position is judged afresh, so the launch uses the final spot and not that of the
    // last move.
    RepositionPreview(eventData.position);
    const bool dragging = static_cast<bool>(m_preview);
    const Engine::Vector3 where = dragging ? m_preview->GetTransform().Position() : Engine::Vector3(0.0f);
    const Refusal refusal = m_previewRefusal;
    // Without a ghost the release stays silent: a press that could not be paid for was already
    // answered in OnPointerDown, and m_previewRefusal may still hold the reason from an earlier
    // drag.
    if (!TryToSpawnShip() && dragging && refusal != Refusal::None)
        Refuse(refusal, where);
    DestroyPreview();
}

void ShipSpawnerDragAndDrop::OnPointerCancel(const Engine::PointerEventData&)
{
    DestroyPreview();
}

Ship* ShipSpawnerDragAndDrop::TryToSpawnShip()
{
    if (!m_previewPositionIsValid || !m_preview || !m_hasShipToSpawn || !shipsConfig)
        return nullptr;
    PlayerEnergy* pool = PayingPool(m_shipToSpawnIsEnemy);
    const auto cost = static_cast<float>(CostOf(m_shipToSpawn));
    // Spending is the last condition, so no energy leaves the pool when an earlier one fails. It
    // also settles affordability at the moment of launch, whatever the last reposition found.
    if (!pool || !pool->SpendEnergy(cost))
        return nullptr;
    // This refers to the ghost's own transform, so the ghost has to live until the real ship has
    // been built; OnPointerUp destroys it afterwards.
    const Engine::Transform& at = m_preview->GetTransform();
    Engine::Transform* parent = m_interfaceLinking ? m_interfaceLinking->ships.Get() : nullptr;
    Ship* ship =
        Operations::InstantiateShip(m_shipToSpawn, *shipsConfig, parent, at.Position(), at.Rotation(),
                                    m_shipToSpawnIsEnemy ? PlayerId::Bot : PlayerId::LocalPlayer, false);
    m_lastSpawned = ship;
    return ship;
}

// Each part is guarded, so this can run with no drag open, as happens at the start of
// CreatePreview and after a release that held nothing.
void ShipSpawnerDragAndDrop::DestroyPreview()
{
    SetShown(validPlacementEffect, false);
    SetShown(invalidPlacementEffect, false);
    if (m_shipMarker)
    {
        // The docked ship returns after a launch too, so it can be launched again as soon as the
        // pool can pay.
        m_shipMarker->GetGameObject().SetActive(true);
        if (simulationConfig)
            m_shipMarker->AnimateComingUp(*simulationConfig);
    }
    // Forgetting the marker keeps a second call from playing the rise again.
    m_shipMarker.Reset();
    if (m_preview)
    {
        // Out of the tracker at once, so the clearance checks of this frame ignore it.
        m_preview->GetGameObject().SetActive(false);
        Engine::Destroy(m_preview->GetGameObject());
    }
    m_preview.Reset();
    // The definition itself stays in m_shipToSpawn, and this flag alone says that it no longer
    // belongs to a drag.
    m_hasShipToSpawn = false;
}

} // namespace Game
