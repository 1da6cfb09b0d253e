/*
 * Checks that a finished match is counted in the weekly statistics and that a report is queued
 * only when the backend can take it. The fixture registers real storage, event bus and server
 * manager services over a temporary data folder. Tests post OnGameFinished on the bus, which
 * reaches the recorder by subscription, and then read the statistics and the manager's queue. The
 * recorder only has to be alive, as nothing calls it directly.
 */
#include "Game/Frame/MatchResultRecorder.h"

#include "Engine/Platform/DataFolder.h"
#include "GameModules/Backend/DefaultServerManager.h"
#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/MarlinServerDelegate.h"
#include "GameModules/Backend/WeeklyLeaderboardStats.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using namespace Game;

class MatchResultRecorderTest : public Testing::WorldTest
{
protected:
    MatchResultRecorderTest()
    {
        // The data root moves before the storage is created, so the tests work on the temporary
        // folder and not on the shared test data.
        Engine::DataFolder::SetRoot(m_folder.Path());
        // A loopback base URL keeps requests on this machine.
        FirebaseServerSettings::SetBaseUrlOverride("http://127.0.0.1:1/");
        Services::Set<IEventBus>(std::make_shared<DefaultEventBus>());
        Services::Set<IStorage>(std::make_shared<DefaultJsonStorage>());
        Services::Set<IServerDelegate>(std::make_shared<MarlinServerDelegate>());
        // Kept under its concrete type as well, because the tests look into its queue.
        m_manager = std::make_shared<DefaultServerManager>();
        Services::Set<IServerManager>(m_manager);
    }
    ~MatchResultRecorderTest() override
    {
        // The services are cleared while the data root still points to the temporary folder. That
        // folder is a member, so it is destroyed only after this body has run.
        Services::Clear();
        FirebaseServerSettings::SetBaseUrlOverride("");
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }
    // Gives the stored object itself, so a change made through Profile() is what the code under
    // test sees next.
    WeeklyLeaderboardStats& Stats() { return *Services::Get<IStorage>()->GetRef<WeeklyLeaderboardStats>(); }
    PlayerProfile& Profile() { return *Services::Get<IStorage>()->GetRef<PlayerProfile>(); }
    // Winner 1 is the local player's win, 2 a loss and 0 a match nobody won; the event's first
    // field is true only for 1.
    void Finish(int32_t winner) { Services::Get<IEventBus>()->Post(OnGameFinished{winner == 1, winner}); }
    // Counts by task type, because a registration task may stand in the same queue.
    size_t QueuedReports() const
    {
        size_t reports = 0;
        for (const ServerTaskPtr& task : m_manager->QueuedTasks())
            reports += task->Type() == Engine::TypeKeyOf<ReportWeeklyLeaderboardScoreTask>() ? 1 : 0;
        return reports;
    }

    Testing::ScopedTempFolder m_folder;
    std::shared_ptr<DefaultServerManager> m_manager;
};

TEST_F(MatchResultRecorderTest, EveryDecidedMatchIsCountedAndReportedOnlyWhenTheBackendCanTakeIt)
{
    // Being constructed is enough to make it listen; the variable is not used again.
    const MatchResultRecorder recorder;
    EXPECT_FALSE(MatchResultRecorder::CanReport()); // neither registered nor named
    Finish(1);
    Finish(2);
    Finish(0); // nobody won: no place on the board
    // Three matches ended but only two were decided, so the counts are 1 and 1. They are kept
    // although nothing could be reported.
    EXPECT_EQ(Stats().won, 1);
    EXPECT_EQ(Stats().lost, 1);
    EXPECT_EQ(QueuedReports(), 0u);
    EXPECT_FALSE(m_manager->IsDoingTasks());

    Profile().name = "Ann"; // a name to register with
    EXPECT_TRUE(MatchResultRecorder::CanReport());
    Finish(1);
    EXPECT_EQ(Stats().won, 2);
    EXPECT_EQ(QueuedReports(), 1u);
    // One report but two tasks: the player has a name and no server id yet, so a registration is
    // queued as well.
    EXPECT_EQ(m_manager->TasksLeftToDoCount(), 2); // the registration goes first

    // An environment without an address takes nothing, registered or not.
    Profile().serverUuid = "registered";
    FirebaseServerSettings::LoadCached()->SetEnvironment(FirebaseServerSettings::Environment::Dev);
    EXPECT_FALSE(MatchResultRecorder::CanReport());
    Finish(2);
    // The loss is still counted, from 1 to 2, while the queue keeps its single earlier report.
    EXPECT_EQ(Stats().lost, 2);
    EXPECT_EQ(QueuedReports(), 1u);
}

TEST_F(MatchResultRecorderTest, ARecorderThatIsGoneCountsNothing)
{
    {
        // Destroyed at the end of this block, before the event is posted, so a subscription that
        // outlived it would show up as a win.
        const MatchResultRecorder recorder;
    }
    Finish(1);
    EXPECT_EQ(Stats().won, 0);
}

} // namespace
