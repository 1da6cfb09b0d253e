/*
 * Sends the login and leaderboard tasks over real HTTP and follows them from the payload to the
 * stored profile. Small servers in the test process record a request or shape an answer, while the
 * backend program supplies registration, faults and TLS. Some tests run a task alone, so that the
 * outcome is its own; others go through the manager, which puts a login first and moves on after a
 * failure. Logins read and change one shared profile, so their order within a test matters.
 */
#include "GameModules/Backend/ServerSimpleTask.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Backend/LogInTask.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "tests/GameModules/Backend/BackendTestFixture.h"
#include "tests/GameModules/Backend/ManualTask.h"
#include "tests/Support/NavalBackendProcess.h"
#include "tests/Support/SelfSignedCertificate.h"

#include <gtest/gtest.h>

namespace
{

using namespace Game;
using nlohmann::json;

class ServerSimpleTaskTest : public Testing::BackendTest
{
protected:
    std::string Db() const { return (m_folder.Path() / "backend.sqlite").string(); }
    // Reads the text kept in the preferences and not the profile in memory, so a test can tell a
    // committed change from one that was only made in memory.
    std::string StoredProfileText()
    {
        return Engine::PlayerPrefs::GetString(
            DefaultJsonStorage::DataKey(Engine::TypeKeyOf<PlayerProfile>()));
    }
    // Runs one task by itself, outside the manager.
    template <class T> std::shared_ptr<ServerTaskResult> RunAlone(std::shared_ptr<T> task)
    {
        // Run only starts the request. The answer is taken in while frames pass, so the result is
        // waited for before the caller gets to judge it.
        task->Run();
        EXPECT_TRUE(RunUntilFinished(task->TaskResult()));
        return task->TaskResult();
    }
};

TEST_F(ServerSimpleTaskTest, FirstUseRegistersAndStoresTheCredentialsWithoutTheSecretInClear)
{
    Testing::NavalBackendProcess server({"--db", Db()});
    UseBackend(server.BaseUrl());
    // A name without a uuid makes the manager put a login ahead of the fetch, so a successful
    // fetch shows that the registration went through first.
    Profile().name = "Ann";
    DefaultServerManager& manager = StartManager();
    const auto fetch = manager.AppendNewTask(std::make_shared<FetchWeeklyLeaderboardTask>());
    ASSERT_TRUE(RunUntilFinished(fetch));
    EXPECT_TRUE(fetch->FinishedWithSuccess());
    ASSERT_TRUE(fetch->HasReceived<WeeklyLeaderboardResponse>());
    EXPECT_EQ(fetch->GetData<WeeklyLeaderboardResponse>()->week->myData.name, "Ann");

    // A uuid in text form has 36 characters, 32 hexadecimal digits and 4 hyphens.
    ASSERT_EQ(Profile().serverUuid.size(), 36u);
    ASSERT_FALSE(Profile().serverSecret.empty());
    const std::string stored = StoredProfileText(); // committed by the login itself
    EXPECT_NE(stored.find(Profile().serverUuid), std::string::npos);
    EXPECT_EQ(stored.find(Profile().serverSecret), std::string::npos);
    EXPECT_TRUE(m_log.Contains("Player login completed."));
    for (const Testing::LogLine& line : m_log.Lines())
        EXPECT_EQ(line.text.find(Profile().serverSecret), std::string::npos) << line.text;

    // The next login sends the stored identity and keeps it.
    const std::string uuid = Profile().serverUuid;
    EXPECT_TRUE(RunAlone(std::make_shared<LogInTask>())->FinishedWithSuccess());
    EXPECT_EQ(Profile().serverUuid, uuid);
}

TEST_F(ServerSimpleTaskTest, TheRequestIsOneJsonObjectWithTheProtocolVersion)
{
    Testing::LocalHttpServer local;
    // The handler fills these on a thread of the server, so the test must read them only after the
    // task that sent the request has ended.
    json seen;
    std::string seenType, seenPath;
    // The pattern matches any path, so one handler records whichever endpoint a task calls. Every
    // task gets the login answer, and the leaderboard tasks below are therefore judged only by
    // what they sent.
    local.Server().Post(".*",
                        [&](const httplib::Request& req, httplib::Response& res)
                        {
                            // With exceptions switched off, a body that is not JSON gives a
                            // discarded value and fails the comparisons below, where a throw would
                            // happen inside the server's handler.
                            seen = json::parse(req.body, nullptr, false);
                            seenType = req.get_header_value("Content-Type");
                            seenPath = req.path;
                            res.set_content(R"({"uuid":"u-1","secret":"s-1","name":"Ann"})",
                                            "application/json");
                        });
    local.Start();
    UseBackend(local.BaseUrl());
    Profile().serverUuid = "u-1";
    Profile().serverSecret = "s-1";
    Profile().name = "Ann";
    EXPECT_TRUE(RunAlone(std::make_shared<LogInTask>())->FinishedWithSuccess());
    EXPECT_EQ(seenPath, "/login");
    EXPECT_EQ(seenType, "application/json");
    // The whole object is compared, so an additional member in the request fails this as surely as
    // a missing one.
    EXPECT_EQ(seen, (json{{"uuid", "u-1"}, {"secret", "s-1"}, {"name", "Ann"}, {"protocol_version", 2}}));
    EXPECT_TRUE(m_log.Contains("\"secret\":\"***\"")); // the verbose payload, masked
    for (const Testing::LogLine& line : m_log.Lines())
        EXPECT_EQ(line.text.find("s-1"), std::string::npos) << line.text;

    RunAlone(std::make_shared<ReportWeeklyLeaderboardScoreTask>(false));
    EXPECT_EQ(seenPath, "/reportWeeklyLeaderboard");
    // The argument false becomes the match result "lost".
    EXPECT_EQ(seen.at("data"), (json{{"won", 0}, {"lost", 0}, {"lastMatchResult", "lost"}}));
    RunAlone(std::make_shared<FetchWeeklyLeaderboardTask>());
    EXPECT_EQ(seenPath, "/getWeeklyLeaderboard");
    // The task is created without a count and then asks for 100.
    EXPECT_EQ(seen.at("count"), 100);
    EXPECT_EQ(seen.at("protocol_version"), 2);
}

TEST_F(ServerSimpleTaskTest, LoginAnswersAreJudgedBeforeAnythingIsStored)
{
    Testing::LocalHttpServer local;
    // The handler holds this by reference, so each case can set its own answer while the same
    // server keeps listening. It must be set before the task runs.
    std::string answer;
    local.Server().Post("/login", [&](const httplib::Request&, httplib::Response& res)
                        { res.set_content(answer, "application/json"); });
    local.Start();
    UseBackend(local.BaseUrl());
    Profile().serverUuid = "u-1";
    Profile().serverSecret = "s-1";
    Profile().name = "Ann";
    // Commits the starting profile, so that the first case has a stored text to be compared with.
    Services::Get<IStorage>()->Commit<PlayerProfile>();
    const std::string committed = StoredProfileText();
    struct Case
    {
        std::string answer;
        bool success;
        std::string uuid, name;
        // Whether the stored text changes; uuid and name above are expected in the profile in
        // memory.
        bool commits;
    };
    // The cases build on each other and their order counts. The name changed by the third is still
    // expected in the fourth, and the uuid "u-3" stored by the fifth has to survive the refused
    // sixth.
    const Case cases[] = {
        {R"({"uuid":"u-2","name":"Ann"})", false, "u-1", "Ann", false},               // no secret
        {R"({"uuid":"","secret":"s-1","name":"Ann"})", false, "u-1", "Ann", false},   // empty uuid
        {R"({"uuid":"u-1","secret":"s-1","name":"Bea"})", true, "u-1", "Bea", false}, // a new name alone
        {R"({"uuid":"u-1","secret":"s-1","name":""})", true, "u-1", "Bea",
         false}, // an empty name changes nothing
        {R"({"uuid":"u-3","secret":"s-3","name":"Bea"})", true, "u-3", "Bea", true}, // new credentials
        {R"({"uuid":7,"secret":"s-3"})", false, "u-3", "Bea", false},                // wrong member type
    };
    std::string before = committed;
    for (const Case& c : cases)
    {
        answer = c.answer;
        const auto result = RunAlone(std::make_shared<LogInTask>());
        EXPECT_EQ(result->FinishedWithSuccess(), c.success) << c.answer;
        // The exchange itself went well, so the status stays 200 even where the content is
        // refused. Success has to be read from the result and not from the status.
        EXPECT_EQ(result->StatusCode(), 200) << c.answer;
        EXPECT_EQ(Profile().serverUuid, c.uuid) << c.answer;
        EXPECT_EQ(Profile().name, c.name) << c.answer;
        EXPECT_EQ(StoredProfileText() != before, c.commits) << c.answer;
        // Moves the comparison on, so that the commit of the fifth case is not counted again for
        // the sixth.
        before = StoredProfileText();
    }
    EXPECT_TRUE(m_log.Contains("Response of task 'login' validation failed!"));
    EXPECT_TRUE(m_log.Contains("Updating user UUID: 'u-1' -> 'u-3'."));
    EXPECT_TRUE(m_log.Contains("Updating user name: 'Ann' -> 'Bea'."));
}

TEST_F(ServerSimpleTaskTest, AnswersThatAreNotObjectsAndTasksWithoutPayload)
{
    Testing::LocalHttpServer local;
    local.Server().Post("/reportWeeklyLeaderboard", [](const httplib::Request&, httplib::Response& res)
                        { res.set_content("[1,2]", "application/json"); });
    local.Server().Post("/getWeeklyLeaderboard",
                        [](const httplib::Request&, httplib::Response& res)
                        {
                            // The all-time board without its list: an invalid board.
                            res.set_content(
                                R"({"week":{"myPlace":1,"top":[]},"total":{"myPlace":1},"weekId":3})",
                                "application/json");
                        });
    local.Start();
    UseBackend(local.BaseUrl());
    const auto report = RunAlone(std::make_shared<ReportWeeklyLeaderboardScoreTask>(true));
    EXPECT_TRUE(report->FinishedWithSuccess()); // valid JSON, no object: success without data
    EXPECT_FALSE(report->HasReceived<ReportWeeklyLeaderboardScoreTaskResponse>());
    // An answer that is an object is checked for its content, so this fetch fails although its
    // status is 200, unlike the array above, which is let through without data.
    const auto fetch = RunAlone(std::make_shared<FetchWeeklyLeaderboardTask>());
    EXPECT_FALSE(fetch->FinishedWithSuccess());
    EXPECT_EQ(fetch->StatusCode(), 200);

    // The login takes its payload from the delegate. Without one it ends before anything is sent,
    // which is why the status below is 0.
    Services::Set<IServerDelegate>(nullptr); // no credentials to send
    const auto absent = RunAlone(std::make_shared<LogInTask>());
    EXPECT_FALSE(absent->FinishedWithSuccess());
    EXPECT_EQ(absent->StatusCode(), 0);
    EXPECT_TRUE(m_log.Contains("Payload of task 'login' is absent. Aborting task."));
}

// Every way the server can fail ends the task with a failed result and a clear log line, and
// the manager goes on with the next task.
TEST_F(ServerSimpleTaskTest, EveryServerFaultEndsTheTaskAndTheQueueGoesOn)
{
    // A stored uuid makes each new manager queue a login. This one has the usual form but is
    // registered in no database here, as the unknown player case needs.
    Profile().serverUuid = "00000000-0000-4000-8000-000000000000";
    Profile().serverSecret = "whatever";
    Profile().name = "Ann";
    const Testing::SelfSignedCertificate certificate(m_folder.Path());
    struct Case
    {
        std::string name;
        std::vector<std::string> arguments; // empty: nothing listens
        // 0 means that the exchange gave no HTTP status. The truncated answer has 200, as its
        // status arrived before the body broke off.
        int64_t status;
        const char* logged;
    };
    // The delay of the slow server has to outlast the short HTTP limits of the fixture, or the
    // case would end with an ordinary answer.
    const Case cases[] = {
        {"not running", {}, 0, "Couldn't connect"},
        {"hangs up", {"--fault", "hangup"}, 0, "Error response: "},
        {"too slow", {"--fault", "slow", "--fault-delay", "30"}, 0, "Error response: "},
        {"403", {"--fault", "403"}, 403, "Error response: HTTP error 403"},
        {"505", {"--fault", "505"}, 505, "Error response: HTTP error 505"},
        {"500", {"--fault", "500"}, 500, "Error response: HTTP error 500"},
        {"garbage", {"--fault", "garbage"}, 200, "is not JSON"},
        {"truncated", {"--fault", "truncated"}, 200, "Error response: "},
        {"unverified TLS",
         {"--cert", certificate.certFile.string(), "--key", certificate.keyFile.string()},
         0,
         "certificate"},
        {"unknown player", {"--db", Db()}, 403, "unknown player or wrong secret"},
    };
    for (const Case& c : cases)
    {
        // Declared outside the branch that starts it, so that the server lives until the end of
        // the round and can answer both the login and the report.
        std::unique_ptr<Testing::NavalBackendProcess> server;
        if (!c.arguments.empty())
        {
            std::vector<std::string> arguments = c.arguments;
            // Only the unknown player case brings this option itself. The others get it here, so
            // each server started by the loop uses the database in the test's own folder.
            if (arguments[0] != "--db")
                arguments.insert(arguments.end(), {"--db", Db()});
            server = std::make_unique<Testing::NavalBackendProcess>(arguments);
            UseBackend(server->BaseUrl());
        }
        else
            UseBackend("http://127.0.0.1:1/");
        m_log.Clear();
        // The manager of the previous case goes together with its queue and its protocol state.
        // Kept, the mismatch of the 505 case would fail the tasks of the case after it.
        Services::Set<IServerManager>(nullptr);
        DefaultServerManager& manager = StartManager(); // schedules the start-up login
        const auto report = manager.AppendNewTask(std::make_shared<ReportWeeklyLeaderboardScoreTask>(true));
        auto next = std::make_shared<Testing::TaskA>(ServerTaskDuplicatePolicy::AlwaysDuplicate);
        manager.AppendNewTask(next);
        // After a 505 the next task is finished without being run, so waiting for a run alone
        // would use up the whole time bound.
        ASSERT_TRUE(RunUntil([&] { return next->Runs() > 0 || next->TaskResult()->Finished(); })) << c.name;
        EXPECT_FALSE(report->FinishedWithSuccess()) << c.name;
        // A 505 at login fails the report at once with 505, as the protocol is outdated.
        EXPECT_EQ(report->StatusCode(), c.status) << c.name;
        EXPECT_TRUE(m_log.Contains(c.logged)) << c.name;
        // In the 505 case the report is failed without having run, so the usual closing line is
        // not demanded there.
        EXPECT_TRUE(
            m_log.Contains("Has finished a server task 'ReportWeeklyLeaderboardScoreTask' with a failure.") ||
            c.status == 505)
            << c.name;
        if (c.status == 505)
            EXPECT_EQ(next->TaskResult()->StatusCode(), 505) << c.name; // failed at once, never sent
        else
            next->Finish(true);
        RunFrames(2); // the game goes on
    }
}

TEST_F(ServerSimpleTaskTest, AServerWithItsOwnCertificateIsReachedThroughTheExtraAuthority)
{
    const Testing::SelfSignedCertificate certificate(m_folder.Path());
    Testing::NavalBackendProcess server(
        {"--db", Db(), "--cert", certificate.certFile.string(), "--key", certificate.keyFile.string()});
    UseBackend(server.BaseUrl());
    // A self-signed certificate is its own authority. Naming it here lets the verification succeed
    // that fails in the unverified TLS case above.
    FirebaseServerSettings::SetExtraCaFileOverride(certificate.certFile.string());
    // No uuid is stored, so this login registers the player, and the uuid found afterwards can
    // only come from the server's answer.
    Profile().name = "Tess";
    EXPECT_TRUE(RunAlone(std::make_shared<LogInTask>())->FinishedWithSuccess());
    EXPECT_FALSE(Profile().serverUuid.empty());
}

} // namespace
