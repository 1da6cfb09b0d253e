/*
 * Counts the ships each side launches and loses, and times the match until its end is announced.
 * Update polls the tracked ships for ones that have begun to sail, while bus subscriptions held
 * from OnEnable to OnDisable report deaths and the end of the match. Both paths meet in Launched,
 * which counts an instance id once however often the ship is seen.
 */
#include "Game/Match/MatchStatistics.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <algorithm>

namespace Game
{

namespace
{
constexpr size_t EXPECTED_SHIPS = 128; // a long match; reserved so that counting rarely grows
}

void MatchStatistics::Awake()
{
    m_launched.reserve(EXPECTED_SHIPS);
}

void MatchStatistics::OnEnable()
{
    IEventBus* bus = Services::Get<IEventBus>();
    // Without a bus, launches and time are still counted, but no sinking or match end arrives.
    if (!bus)
        return;
    m_subscriptions.Subscribe<OnShipKilled>(*bus,
                                            [this](const OnShipKilled& e)
                                            {
                                                Ship* ship = e.killed.Get();
                                                // Passive at its death: docked, not sailing.
                                                if (!ship || IsPassiveObject(ship->GetGameObject()))
                                                    return;
                                                // A ship can die before Update has seen it sail;
                                                // counting it here first keeps the sunk count from
                                                // running ahead of the launched one.
                                                Launched(*ship);
                                                if (Side* side = Mutable(ship->OwnerId()))
                                                    ++side->sunk;
                                            });
    m_subscriptions.Subscribe<OnGameFinished>(*bus, [this](const OnGameFinished&) { m_finished = true; });
}

void MatchStatistics::OnDisable()
{
    m_subscriptions.Unsubscribe();
}

void MatchStatistics::Update()
{
    if (!m_finished)
        m_seconds += Engine::Time::DeltaTime();
    for (Ship* ship : ObjectTracker::Get<Ship>())
        if (ship && !IsCounted(*ship) && !ship->IsPassive())
            Launched(*ship);
}

bool MatchStatistics::IsCounted(const Ship& ship) const noexcept
{
    return std::binary_search(m_launched.begin(), m_launched.end(), ship.InstanceId());
}

void MatchStatistics::Launched(Ship& ship)
{
    const uint64_t id = ship.InstanceId();
    // Inserting at the lower bound keeps the ids sorted, as the binary search in IsCounted
    // requires. With 3, 7, 9 stored, id 8 goes in before 9, and id 7 is found and not counted
    // again.
    const auto at = std::lower_bound(m_launched.begin(), m_launched.end(), id);
    if (at != m_launched.end() && *at == id)
        return;
    m_launched.insert(at, id);
    // The id is stored even when the side has no counter, so such a ship is not taken for a new
    // one each frame.
    if (Side* side = Mutable(ship.OwnerId()))
        ++side->launched;
}

MatchStatistics::Side* MatchStatistics::Mutable(int32_t side) noexcept
{
    return side == PlayerId::LocalPlayer ? &m_player : side == PlayerId::Bot ? &m_bot : nullptr;
}

const MatchStatistics::Side& MatchStatistics::Of(int32_t side) const noexcept
{
    // Mutable gives null for other sides, so m_none is never counted up and stays at zeros.
    return side == PlayerId::LocalPlayer ? m_player : side == PlayerId::Bot ? m_bot : m_none;
}

} // namespace Game
