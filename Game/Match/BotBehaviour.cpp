/*
 * Plays the bot's side of the match: a timer in Update leads to Decide, which makes a chain of
 * draws. The energy level gives the chance of acting at all, GetRandomSpawnPosition picks a point,
 * a ship is drawn from those the bot can afford, and the energy is spent before the ship is made.
 * The configuration supplies interval, chances and weights, and without it Update decides nothing.
 * The weights are read once in Awake, while the interval and the chances are read at each use.
 */
#include "Game/Match/BotBehaviour.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

const SimulationBotsConfig* BotBehaviour::Bots() const
{
    return simulationConfig ? simulationConfig->bots.Get() : nullptr;
}

float BotBehaviour::DrawInterval() const
{
    const SimulationBotsConfig* bots = Bots();
    // The one-second fallback merely gives the timer a value, as Update makes no decision without
    // a configuration.
    return bots ? bots->decisionMakingInterval.GetRandom() : 1.0f;
}

void BotBehaviour::Awake()
{
    // A meter assigned beforehand takes precedence over the one on the bot's own object.
    if (!playerEnergy)
        playerEnergy = GetComponent<PlayerEnergy>();
    if (!Bots())
        Engine::Log::Warning("BotBehaviour: no bot configuration; the bot stays idle");
    m_timer = DrawInterval();
    m_randomDecisions.Clear();
    if (const SimulationBotsConfig* bots = Bots())
    {
        m_randomDecisions.Add(Decision::ToBomb, bots->spawnWeights.aimedAtBomb);
        m_randomDecisions.Add(Decision::ToEnemyShip, bots->spawnWeights.aimedAtEnemyShip);
        m_randomDecisions.Add(Decision::Random, bots->spawnWeights.random);
    }
}

void BotBehaviour::Start()
{
    m_interfaceLinking = InterfaceLinking::Find();
    // Room for a crowded match, so that deciding in one never grows a list.
    m_affordable.reserve(16);
    m_shipsBuffer.reserve(64);
    // The fleet copied once now, where the match has registered it, so that the first decision
    // reuses the copy's room; a fleet not yet registered is left to that decision to set up.
    if (IShipFleets* fleets = Services::Get<IShipFleets>())
        fleets->CopyEnemyShips(m_fleetBuffer);
}

// The bounds are strict: a fraction of exactly 0.9 gets the middle chance and exactly 0.7 the last
// one. That last chance has no lower bound of its own, so it also serves a fraction of 0.1.
float BotBehaviour::GetSpawnDecisionChance(float energyPercentage) const
{
    const SimulationBotsConfig* bots = Bots();
    if (!bots)
        return 0.0f;
    const SpawnDecisionChances& chances = bots->spawnDecisionChances;
    if (energyPercentage > 0.9f)
        return chances.energyGreater90;
    if (energyPercentage > 0.7f)
        return chances.energyGreater70;
    return chances.energyGreater40;
}

void BotBehaviour::Update()
{
    m_timer -= Engine::Time::DeltaTime();
    const SimulationBotsConfig* bots = Bots();
    // The timer keeps falling while the bot is disabled, so once enabled it may decide in its next
    // update.
    if (m_timer > 0.0f || !bots || !bots->botEnabled || IsMatchOver())
        return;
    // Drawn before Decide, because Decide sets the timer to 0 when it wants a retry, and a draw
    // afterwards would overwrite that.
    m_timer = DrawInterval();
    Decide();
}

void BotBehaviour::Decide()
{
    if (!playerEnergy || !spawnZone || !shipsConfig)
        return;
    const float chance = GetSpawnDecisionChance(playerEnergy->Fraction());
    // A chance of 0.3 turns down any draw above 0.3, and the bot then waits out the interval
    // already drawn.
    if (Engine::Random::Value() > chance)
        return;

    const Engine::Vector3 point = GetRandomSpawnPosition();
    // Relies on Update having found a bot configuration, which means that simulationConfig is set.
    const float radius = simulationConfig->controls.shipNoSpawnAreaRadius;
    if (IsSpawnPointBlocked(point, radius))
    {
        m_timer = 0.0f; // try again next frame, with fresh draws
        return;
    }

    // Strictly less: the bot never spends its last unit on a ship that costs all it has.
    CurrentShipFleets(shipsConfig->shipsDeckSize).CopyEnemyShips(m_fleetBuffer);
    // Holds positions in m_fleetBuffer, which are good only until the next copy. At 5.0 energy a
    // ship that costs 5 is left out; at 5.1 it is in.
    m_affordable.clear();
    for (size_t i = 0; i < m_fleetBuffer.size(); ++i)
        if (static_cast<float>(m_fleetBuffer[i].GetEnergyCost(*shipsConfig)) < playerEnergy->CurrentEnergy())
            m_affordable.push_back(i);
    if (m_affordable.empty())
        return;
    const ShipDef& choice = m_fleetBuffer[m_affordable[static_cast<size_t>(
        Engine::Random::Range(0, static_cast<int>(m_affordable.size())))]];
    // Paying comes first, so a refused payment makes no ship.
    if (!playerEnergy->SpendEnergy(static_cast<float>(choice.GetEnergyCost(*shipsConfig))))
        return;
    Engine::Transform* parent = m_interfaceLinking ? m_interfaceLinking->ships.Get() : nullptr;
    m_lastSpawned = Operations::InstantiateShip(
        choice, *shipsConfig, parent, point, Engine::EulerDegrees(0.0f, 180.0f, 0.0f), PlayerId::Bot, false);
    // Only a ship that was really made counts as a launch.
    if (m_lastSpawned)
        ++m_launchCount;
}

Engine::Vector3 BotBehaviour::GetRandomSpawnPosition()
{
    const Engine::Vector3 p = spawnZone ? spawnZone->GetRandomPoint() : Engine::Vector3(0.0f);
    // Both offsets are drawn before the decision is known, even though a random placement ignores
    // them. Moving the draws into the cases would change which numbers the later draws get.
    const float ox = Engine::Random::Range(-randomPositionOffset, randomPositionOffset);
    const float oz = Engine::Random::Range(-randomPositionOffset, randomPositionOffset);
    m_lastDecision = m_randomDecisions.GetRandom();

    const Engine::Transform* target = nullptr;
    switch (m_lastDecision)
    {
    case Decision::Random:
        return p;
    case Decision::ToEnemyShip:
    {
        m_shipsBuffer.clear();
        for (Ship* ship : ObjectTracker::Get<Ship>())
            if (ship && ship->OwnerId() == PlayerId::LocalPlayer)
                m_shipsBuffer.push_back(ship);
        // With no ship to aim at, the plain zone point is used, as it is below when there is no
        // bomb.
        if (m_shipsBuffer.empty())
            return p;
        const int index = Engine::Random::Range(0, static_cast<int>(m_shipsBuffer.size()));
        target = &m_shipsBuffer[static_cast<size_t>(index)]->GetTransform();
        // The target is the ship's transform and not an element of the buffer, so it stays usable
        // after the clear.
        m_shipsBuffer.clear(); // no pointer is kept past this frame
        break;
    }
    case Decision::ToBomb:
    {
        const Bomb* bomb = ObjectTracker::GetAny<Bomb>();
        if (!bomb)
            return p;
        target = &bomb->GetTransform();
        break;
    }
    }
    // Only x comes from the target; height and depth come from the zone point, which puts the ship
    // in line with its target but inside its own waters, give or take the offsets. A target at x
    // 3, a zone point of (-1, 0, 8) and offsets of 0.5 and -0.5 give (3.5, 0, 7.5). The cases that
    // reach this line have set the target.
    return {target->Position().x + ox, p.y, p.z + oz};
}

} // namespace Game
