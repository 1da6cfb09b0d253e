/*
 * Follows a match from the opening of its scene to its decision and reports both ends through
 * AnalyticsTracker. The scene listener sets m_levelInPlay and clears the sunk-ship counters, the
 * ship events add to them, and the finish event turns them into a LevelFinished. While
 * m_levelInPlay is empty, ship and finish events are ignored. Without an event bus at construction
 * only level starts are reported.
 */
#include "Game/Analytics/MatchAnalytics.h"

#include "Engine/Scenes/SceneManager.h"
#include "Game/Analytics/AnalyticsTracker.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

#include <algorithm>

namespace Game
{

MatchAnalytics::MatchAnalytics(std::vector<std::string> matchScenes) : m_matchScenes(std::move(matchScenes))
{
    // This callback and the two below capture this, so the destructor has to detach all three
    // before the object goes.
    m_listener = Engine::SceneManager::Instance().AddLoadedListener(
        [this](Engine::Scene scene, Engine::LoadSceneMode) { OnSceneLoaded(scene.Name()); });
    if (IEventBus* bus = Services::Get<IEventBus>())
    {
        m_finished =
            bus->Subscribe<OnGameFinished>([this](const OnGameFinished& finished)
                                           { OnFinished(finished.localPlayerWon, finished.winnerPlayerId); });
        m_shipKilled = bus->Subscribe<OnShipKilled>(
            [this](const OnShipKilled& killed)
            {
                if (!m_levelInPlay || !killed.killed)
                    return;
                if (killed.killed->OwnerId() == PlayerId::Bot)
                    ++m_botShipsSunk;
                else if (killed.killed->OwnerId() == PlayerId::LocalPlayer)
                    ++m_playerShipsSunk;
            });
    }
}

MatchAnalytics::~MatchAnalytics()
{
    Engine::SceneManager::Instance().RemoveListener(m_listener);
    // Either subscription is null when there was no event bus.
    for (const SubscriptionPtr& subscription : {m_finished, m_shipKilled})
        if (subscription)
            subscription->Unsubscribe();
}

void MatchAnalytics::OnSceneLoaded(const std::string& name)
{
    const auto found = std::find(m_matchScenes.begin(), m_matchScenes.end(), name);
    if (found == m_matchScenes.end())
        return;
    // The third name in the list, at index 2, gives level 3. Opening a scene outside the list
    // returned above and leaves a level in play as it is.
    m_levelInPlay = static_cast<int32_t>(found - m_matchScenes.begin()) + 1;
    m_botShipsSunk = 0;
    m_playerShipsSunk = 0;
    AnalyticsTracker::Instance().TrackLevelStarted(*m_levelInPlay);
}

void MatchAnalytics::OnFinished(bool localPlayerWon, int32_t winnerPlayerId)
{
    if (!m_levelInPlay)
        return;
    LevelFinished level;
    // The draw is tested first, so a winner id of 0 decides the result whatever localPlayerWon
    // says.
    level.result.type = winnerPlayerId == 0 ? GameResultType::Draw
                        : localPlayerWon    ? GameResultType::Victory
                                            : GameResultType::Defeat;
    level.reason = winnerPlayerId == 0 ? "time" : "bomb";
    level.playingWithBot = true;
    level.opponents = 1;
    level.opponentsKilled = m_botShipsSunk;
    // A win counts as flawless only if no ship of the local player was sunk since the scene
    // opened.
    level.flawless = localPlayerWon && m_playerShipsSunk == 0;
    level.result.isFlawless = level.flawless;
    level.levelId = *m_levelInPlay;
    AnalyticsTracker::Instance().TrackLevelFinished(level);
    // A second finish event for the same match now finds no level in play and is dropped.
    m_levelInPlay.reset();
}

} // namespace Game
