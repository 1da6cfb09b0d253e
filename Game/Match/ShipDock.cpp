/*
 * Builds a side's docked ships slot by slot and blows them up when the match ends without that
 * side winning. Init can run again: it forgets the previous list and replaces what stood in the
 * slots it fills. The new ships are kept as references in m_ships, which the handler of the
 * OnGameFinished event walks later. The subscription lasts only while the component is enabled, so
 * a disabled dock does not react to the end of the match.
 */
#include "Game/Match/ShipDock.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Health.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/TrackedObject.h"

#include <algorithm>

namespace Game
{

void ShipDock::Awake()
{
    Track(*this);
}

void ShipDock::OnEnable()
{
    if (IEventBus* bus = Services::Get<IEventBus>())
        m_gameFinishedSubscription = bus->Subscribe<Game::OnGameFinished>(
            [this](const Game::OnGameFinished& r) { OnGameFinished(r); });
}

void ShipDock::OnDisable()
{
    if (m_gameFinishedSubscription)
        m_gameFinishedSubscription->Unsubscribe();
    m_gameFinishedSubscription.reset();
}

bool ShipDock::BelongsToLocalPlayer() const noexcept
{
    return m_playerId == PlayerId::LocalPlayer;
}

void ShipDock::Init(std::span<const ShipDef> shipDefs, int32_t playerId)
{
    m_ships.clear();
    m_playerId = playerId;
    SetSide(GetGameObject(), playerId);
    if (!shipsConfig)
    {
        Engine::Log::Error("ShipDock: no ships configuration; the dock stays empty");
        return;
    }
    // The shorter list decides: 5 definitions for 3 slots give 3 ships, and 2 definitions for 3
    // slots give 2.
    const size_t count = std::min(shipDefs.size(), dockSlots.size());
    for (size_t i = 0; i < count; ++i)
    {
        // An unset slot uses up its definition: if slot 1 is unset, definition 1 is not shown and
        // definition 2 still goes to slot 2.
        if (!dockSlots[i])
            continue;
        Engine::Transform& slot = *dockSlots[i];
        // Out of the tracker at once, gone at the end of the frame.
        for (Engine::Transform* child : Engine::Transform::ChildList(slot.Children()))
        {
            child->GetGameObject().SetActive(false);
            Engine::Destroy(child->GetGameObject());
        }
        const ShipDef& def = shipDefs[i];
        Ship* ship = nullptr;
        if (playerId == PlayerId::LocalPlayer)
        {
            SelectableShipMarker* marker = Operations::InstantiateSelectableShip(
                def, *shipsConfig, &slot, slot.Position(), slot.Rotation(), playerId, false);
            if (marker)
            {
                ship = marker->ship.Get();
                ship->ShowEnergyCost(def.GetEnergyCost(*shipsConfig), true);
                marker->ShowEnergyLack(playerEnergy.Get(), shipsConfig);
            }
        }
        else
        {
            ship = Operations::InstantiateNonSelectableShip(def, *shipsConfig, &slot, slot.Position(),
                                                            slot.Rotation(), playerId, false);
        }
        // A ship that could not be built leaves no entry, so after a failure or an unset slot an
        // index in m_ships no longer equals the slot index.
        if (ship)
            m_ships.emplace_back(ship);
    }
}

void ShipDock::OnGameFinished(const Game::OnGameFinished& record)
{
    // Only the winner's dock is spared. A winner id that matches neither side makes both docks
    // explode.
    if (m_playerId == record.winnerPlayerId)
        return;
    for (const Engine::Ref<Ship>& ref : m_ships)
    {
        Ship* ship = ref.Get();
        if (!ship)
            continue;
        // The bodies stop being kinematic first, so that physics can move the wreck, and the
        // zeroed velocities make it start from rest.
        SetBodiesKinematic(ship->GetGameObject(), false);
        if (Engine::Rigidbody* body = ship->SelfBody())
        {
            body->SetVelocity(Engine::Vector3(0.0f));
            body->SetAngularVelocity(Engine::Vector3(0.0f));
        }
        // The ship itself is handed to Kill, so no other ship is named for this death.
        if (Health* health = ship->GetHealth())
            health->Kill(ship);
    }
}

} // namespace Game
