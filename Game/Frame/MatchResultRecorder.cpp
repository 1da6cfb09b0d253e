/*
 * Feeds each OnGameFinished event that has a winner into the weekly leaderboard while the recorder
 * lives. The handler touches no member of the recorder; it asks the static CanReport whether to
 * call RecordFinishedGame or CountGame.
 */
#include "Game/Frame/MatchResultRecorder.h"

#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/IServerDelegate.h"
#include "GameModules/Backend/WeeklyLeaderboard.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

MatchResultRecorder::MatchResultRecorder()
{
    IEventBus* bus = Services::Get<IEventBus>();
    // Without a bus there is no subscription, hence the destructor's check.
    if (!bus)
        return;
    m_subscription = bus->Subscribe<OnGameFinished>(
        [](const OnGameFinished& finished)
        {
            if (finished.winnerPlayerId == 0)
                return;
            // Asked at each finish, not once at subscription, so the answer can change during a
            // run.
            if (CanReport())
                WeeklyLeaderboard::RecordFinishedGame(finished.localPlayerWon);
            else
                WeeklyLeaderboard::CountGame(finished.localPlayerWon);
        });
}

MatchResultRecorder::~MatchResultRecorder()
{
    if (m_subscription)
        m_subscription->Unsubscribe();
}

bool MatchResultRecorder::CanReport()
{
    const IServerDelegate* credentials = Services::Get<IServerDelegate>();
    if (!credentials ||
        FirebaseServerSettings::LoadCached()->settings().firebaseCloudFunctionsBaseUrl().empty())
        return false;
    // Either is enough; only both empty answers false.
    return !credentials->Uuid().empty() || !credentials->Name().empty();
}

} // namespace Game
