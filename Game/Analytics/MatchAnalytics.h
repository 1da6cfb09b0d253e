#pragma once
// Reports each match to the game's tracker: a level started when a match scene opens, and
// the level completed with its result when the match is decided. Lives for one run.

#include "GameModules/Frame/EventBus.h"

#include <optional>
#include <string>
#include <vector>

namespace Game
{

class MatchAnalytics
{
public:
    // `matchScenes`: the match scene names; a level id is a name's place in the list, from 1.
    explicit MatchAnalytics(std::vector<std::string> matchScenes);
    ~MatchAnalytics();
    MatchAnalytics(const MatchAnalytics&) = delete;
    MatchAnalytics& operator=(const MatchAnalytics&) = delete;

private:
    void OnSceneLoaded(const std::string& name);
    void OnFinished(bool localPlayerWon, int32_t winnerPlayerId);

    std::vector<std::string> m_matchScenes;
    std::optional<int32_t> m_levelInPlay;
    int m_listener = 0;
    SubscriptionPtr m_finished;
    SubscriptionPtr m_shipKilled;
    int32_t m_botShipsSunk = 0;
    int32_t m_playerShipsSunk = 0;
};

} // namespace Game
