/*
 * Registers the end-of-match marker with the object tracker and answers match-over queries from
 * there.
 */
#include "Game/Match/GameFinished.h"

#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/TrackedObject.h"

namespace Game
{

void GameFinished::Awake()
{
    Track(*this);
}

bool IsMatchOver()
{
    return ObjectTracker::Exists<GameFinished>();
}

} // namespace Game
