/*
 * Runs the backend commands by queueing tasks on the server manager and pumping application frames
 * until they finish or a deadline passes. Nothing here blocks on a request: a task's state is
 * looked at between frames, with a short sleep so that waiting does not spin. RunLeaderboard then
 * turns the two task results into either the formatted boards or one error line, while
 * FinishServerTasks only drains what is already queued.
 */
#include "Game/Frame/LeaderboardMode.h"

#include "Engine/Platform/Http.h"
#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/IServerManager.h"
#include "GameModules/Backend/LogInTask.h"
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/IStorage.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

namespace Game
{
namespace
{

// Real time between the frames of a command that only waits for answers.
constexpr auto COMMAND_FRAME = std::chrono::milliseconds(5);

// A name from the server is shown as text, never as terminal control sequences.
std::string Printable(const std::string& name)
{
    std::string shown = name;
    // The cast matters: where char is signed, the bytes of a UTF-8 name from 0x80 up would be
    // negative, pass the test below 0x20 and turn into question marks.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

void FormatBoard(std::string& text, const std::string& title, const WeeklyLeaderboardBoard& board)
{
    text += title + "\n";
    // A missing list and an empty one read the same to the player.
    if (!board.top || board.top->empty())
        text += "  no games yet\n";
    else
    {
        text += fmt::format("  {:>4}  {:<32} {:>6} {:>6} {:>8}\n", "#", "name", "won", "lost", "win rate");
        // The place is the row's position in the list as received; nothing is sorted here.
        int place = 0;
        for (const WeeklyLeaderboardBoardRow& row : *board.top)
            text += fmt::format("  {:>4}  {:<32} {:>6} {:>6} {:>7.0f}%\n", ++place, Printable(row.name),
                                row.won, row.lost, std::round(row.winRate() * 100.0f));
    }
    // Places count from 1, so zero or less means the player is not on this board, and myData is
    // then left unread.
    if (board.myPlace > 0)
        text += fmt::format("  your place: {} ({}, {} won, {} lost)\n", board.myPlace,
                            Printable(board.myData.name), board.myData.won, board.myData.lost);
    else
        text += "  your place: none yet (no games on this board)\n";
}

std::string Reason(const ServerTaskResult& result)
{
    // 0 stands for a request that got no HTTP status at all; statuses without a wording of their
    // own are printed as numbers.
    switch (result.StatusCode())
    {
    case 0:
        return "no answer";
    case 403:
        return "it does not know this player (status 403)";
    case 505:
        return "it needs a newer version of the game (status 505)";
    default:
        return fmt::format("status {}", result.StatusCode());
    }
}

} // namespace

void ApplyBackendOptions(const ProgramOptions& options)
{
    FirebaseServerSettings::SetBaseUrlOverride(options.backend.value_or(""));
    FirebaseServerSettings::SetExtraCaFileOverride(options.backendCa ? options.backendCa->string() : "");
}

std::string FormatLeaderboard(const WeeklyLeaderboardResponse& response)
{
    std::string text;
    // Either board may be absent from the response; its section is then left out, heading
    // included.
    if (response.week)
        FormatBoard(text, fmt::format("This week (week {}):", response.weekId), *response.week);
    if (response.total)
        FormatBoard(text, "All time:", *response.total);
    return text;
}

int RunLeaderboard(Engine::Application& app, std::ostream& out, std::ostream& err)
{
    IServerManager* manager = Services::Get<IServerManager>();
    const std::string address =
        FirebaseServerSettings::LoadCached()->settings().firebaseCloudFunctionsBaseUrl();
    // Checked before anything is queued, so a run without an address fails at once instead of
    // waiting for the deadline.
    if (!manager || address.empty())
    {
        err << "navalbattle: no backend address is set (use --backend URL)\n";
        return EXIT_STATUS_FAILURE;
    }
    // Joins the start-up login when credentials are stored; registers the player otherwise.
    const std::shared_ptr<ServerTaskResult> login = manager->AppendNewTask(std::make_shared<LogInTask>());
    // Queued behind the login. The loop below watches only this task, and the login's own result
    // is examined afterwards.
    const std::shared_ptr<ServerTaskResult> fetch =
        manager->AppendNewTask(std::make_shared<FetchWeeklyLeaderboardTask>());
    // Room for two requests at their full limit plus five seconds of slack: a limit of 30 seconds
    // would give 65.
    const auto limit = std::chrono::seconds(2 * Engine::HttpClient::Limits().totalSeconds + 5);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fetch->Finished() && std::chrono::steady_clock::now() < deadline && app.RunFrame())
        std::this_thread::sleep_for(COMMAND_FRAME);
    // Comes before the results are checked, so the failure returns below leave with storage
    // committed too.
    if (IStorage* storage = Services::Get<IStorage>())
        storage->CommitEverything();
    // The login is judged first, so that its failure is reported as such and not as a failed
    // fetch.
    if (!login->FinishedWithSuccess())
    {
        err << "navalbattle: could not log in to the backend at " << address << ": "
            << (login->Finished() ? Reason(*login) : "no answer in time") << "\n";
        return EXIT_STATUS_FAILURE;
    }
    // GetData is asked only once the response is known to be there; a fetch that succeeded without
    // one is still reported as a failure below.
    const std::shared_ptr<WeeklyLeaderboardResponse> board = fetch->HasReceived<WeeklyLeaderboardResponse>()
                                                                 ? fetch->GetData<WeeklyLeaderboardResponse>()
                                                                 : nullptr;
    if (!fetch->FinishedWithSuccess() || !board)
    {
        err << "navalbattle: could not fetch the leaderboard from " << address << ": "
            << (fetch->Finished() ? Reason(*fetch) : "no answer in time") << "\n";
        return EXIT_STATUS_FAILURE;
    }
    out << FormatLeaderboard(*board);
    return EXIT_STATUS_OK;
}

void FinishServerTasks(Engine::Application& app)
{
    IServerManager* manager = Services::Get<IServerManager>();
    if (!manager || !manager->IsDoingTasks())
        return;
    // The count is read once, so tasks added while waiting do not extend the deadline. Three tasks
    // with a limit of 30 seconds give 3 * 31 = 93 seconds.
    const auto limit =
        std::chrono::seconds(manager->TasksLeftToDoCount() * (Engine::HttpClient::Limits().totalSeconds + 1));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (manager->IsDoingTasks() && std::chrono::steady_clock::now() < deadline && app.RunFrame())
        std::this_thread::sleep_for(COMMAND_FRAME);
}

} // namespace Game
