#pragma once
// Ends the match when a bomb lies beyond a finish line: beyond the enemy's line the local
// player wins, beyond the local player's line the bot wins. No time limit, no draw.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"

namespace Game
{

class GameWinConditions final : public Engine::Component
{
public:
    Engine::Ref<Engine::Transform> playerFinishLine; // on the local player's side (-z)
    Engine::Ref<Engine::Transform> enemyFinishLine;  // on the bot's side (+z)

    // True when a live bomb lies beyond `finishLine` as seen from `oppositeFinishLine`; a bomb
    // exactly on the line has not crossed it.
    [[nodiscard]] static bool IsBombPastTheLine(const Engine::Transform& finishLine,
                                                const Engine::Transform& oppositeFinishLine);
    // Ends the match: adds GameFinished and posts OnGameFinished once.
    void OnGameFinished(bool won);

    void LateUpdate() override;
};

} // namespace Game
