/*
 * Plays one launch at a time as a small state machine. While idle, Update counts m_wait down; when
 * it runs out in a running match, PlanLaunch picks a ship and a free point and stores both as
 * screen positions. m_step then leads through press, moves and release, one event per frame
 * through Send, and the release starts the next pause. Without a sink the steps still run and
 * presses are still counted, but no event goes out.
 */
#include "Game/Match/Autopilot.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Frame/ObjectTracker.h"

#include <algorithm>
#include <vector>

namespace Game
{

void Autopilot::Update()
{
    // With dragFrames at 6, step 0 presses, steps 1 to 6 move, the last one onto m_to, and step 7
    // releases: eight frames. The end of the match is not checked here, so a press already made
    // still gets its release.
    if (m_step >= 0)
    {
        // One event per frame: down, the moves, then up.
        if (m_step == 0)
            Send(Engine::PointerPhase::Down, m_from);
        else if (m_step <= dragFrames)
            Send(Engine::PointerPhase::Move,
                 m_from + (m_to - m_from) * (static_cast<float>(m_step) / static_cast<float>(dragFrames)));
        else
        {
            Send(Engine::PointerPhase::Up, m_to);
            m_step = -1;
            m_wait = thinkingTime;
            return;
        }
        ++m_step;
        return;
    }
    m_wait -= Engine::Time::DeltaTime();
    if (m_wait > 0.0f || IsMatchOver())
        return;
    // A failed plan starts no gesture and is tried again after a quarter of a second, not in the
    // next frame.
    if (PlanLaunch())
    {
        m_step = 0;
        ++m_presses;
    }
    else
        m_wait = 0.25f;
}

bool Autopilot::PlanLaunch()
{
    const Engine::Camera* camera = Operations::PointingCamera();
    if (!dock || !energy || !zone || !camera || !dock->shipsConfig)
        return false;
    std::vector<const Ship*, Engine::PoolAllocator<const Ship*>> affordable; // every launch's
    for (const Engine::Ref<Ship>& ref : dock->Ships())
    {
        const Ship* ship = ref.Get();
        const SelectableShipMarker* marker = ship ? ship->GetComponent<SelectableShipMarker>() : nullptr;
        // With a reserve of 2, a ship that costs 3 needs 5 energy, and exactly 5 is enough.
        if (marker && ship->GetGameObject().IsActiveInHierarchy() &&
            static_cast<float>(marker->shipDef.GetEnergyCost(*dock->shipsConfig)) + reserve <=
                energy->CurrentEnergy())
            affordable.push_back(ship);
    }
    if (affordable.empty())
        return false;
    const Ship* chosen = affordable[static_cast<size_t>(m_random.Index(static_cast<int>(affordable.size())))];

    // A few tries for a clear spot; the launcher checks it again on release.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const Engine::Vector3 centre = zone->GetTransform().Position();
        // A size of 10 allows offsets of up to 4.5 either way from the centre, a little short of
        // the half.
        const Engine::Vector2 half = zone->spawnAreaSize * 0.45f;
        Engine::Vector3 point{centre.x + m_random.Range(-half.x, half.x), centre.y,
                              centre.z + m_random.Range(-half.y, half.y)};
        // Like a player, often in line with the bomb.
        const Bomb* bomb = ObjectTracker::GetAny<Bomb>();
        // Only x follows the bomb, give or take 1, and the clamp holds it to the same range as an
        // unaimed point.
        if (bomb && m_random.Value() < aimAtBombShare)
            point.x = std::clamp(bomb->GetTransform().Position().x + m_random.Range(-1.0f, 1.0f),
                                 centre.x - half.x, centre.x + half.x);
        if (IsSpawnPointBlocked(point, noSpawnRadius))
            continue;
        const Engine::Vector3 from = camera->WorldToScreenPoint(chosen->GetTransform().Position());
        const Engine::Vector3 to = camera->WorldToScreenPoint(point);
        // A depth of 0 or less is not in front of the camera, so the projected x and y are no use
        // for a pointer; the whole plan is given up.
        if (from.z <= 0.0f || to.z <= 0.0f)
            return false;
        m_from = {from.x, from.y};
        m_to = {to.x, to.y};
        return true;
    }
    return false;
}

void Autopilot::Send(Engine::PointerPhase phase, const Engine::Vector2& position)
{
    const Engine::PointerEvent event{0, phase, position};
    if (m_sink)
        m_sink(event);
}

} // namespace Game
