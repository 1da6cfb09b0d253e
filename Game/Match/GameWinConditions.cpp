/*
 * Looks for a bomb past a finish line after the frame's updates, then records the result on this
 * object and announces it on the event bus. Nothing is checked once the match is over or while
 * either line is unset.
 */
#include "Game/Match/GameWinConditions.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/PlayerId.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

bool GameWinConditions::IsBombPastTheLine(const Engine::Transform& finishLine,
                                          const Engine::Transform& oppositeFinishLine)
{
    // Only the sign of the dot product matters, so nothing is normalised. With this line at z = 10
    // and the opposite one at z = -10, a bomb at z = 11 gives 1 * -20 = -20 and is past; one at z
    // = 9 gives 20 and is not.
    const Engine::Vector3 line = finishLine.Position();
    const Engine::Vector3 towardsOpposite = oppositeFinishLine.Position() - line;
    for (Bomb* bomb : ObjectTracker::Get<Bomb>())
        if (bomb && glm::dot(bomb->GetTransform().Position() - line, towardsOpposite) < 0.0f)
            return true;
    return false;
}

void GameWinConditions::LateUpdate()
{
    if (IsMatchOver() || !playerFinishLine || !enemyFinishLine)
        return;
    // The enemy's line first: bombs past both lines in one frame mean a victory.
    if (IsBombPastTheLine(*enemyFinishLine, *playerFinishLine))
        OnGameFinished(true);
    else if (IsBombPastTheLine(*playerFinishLine, *enemyFinishLine))
        OnGameFinished(false);
}

void GameWinConditions::OnGameFinished(bool won)
{
    GameFinished* finished = GetComponent<GameFinished>();
    if (!finished)
        finished = &GetGameObject().AddComponent<GameFinished>();
    // Written before the event is posted, so the result is already on the object when handlers
    // run, and it stays there even without a bus.
    finished->localPlayerWon = won;

    IEventBus* bus = Services::Get<IEventBus>();
    if (!bus)
    {
        Engine::Log::Error("GameWinConditions: no game event bus; the end of the match is not announced");
        return;
    }
    bus->Post(Game::OnGameFinished{won, won ? PlayerId::LocalPlayer : PlayerId::Bot});
}

} // namespace Game
