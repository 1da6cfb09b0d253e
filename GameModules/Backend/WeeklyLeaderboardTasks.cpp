/*
 * Builds the payloads of the fetch and report tasks, converts the board records to and from JSON,
 * and judges the decoded answers. Payloads take credentials from the server delegate and totals
 * from storage at the moment they are built. The readers keep absent parts as empty optionals,
 * which lets validation tell a missing list from an empty one.
 */
#include "GameModules/Backend/WeeklyLeaderboardTasks.h"

#include "GameModules/Backend/IServerDelegate.h"
#include "GameModules/Backend/WeeklyLeaderboardStats.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Storage/IStorage.h"

namespace Game
{
namespace
{

WeeklyLeaderboardCounts StoredCounts()
{
    IStorage* storage = Services::Get<IStorage>();
    // Without storage the request still goes out, with both counts 0.
    if (!storage)
        return {};
    const auto stats = storage->GetRef<WeeklyLeaderboardStats>();
    return {stats->won, stats->lost};
}

} // namespace

float WeeklyLeaderboardBoardRow::winRate() const noexcept
{
    const int games = won + lost;
    return games <= 0 ? 0.0f : static_cast<float>(won) / static_cast<float>(games);
}

void to_json(nlohmann::json& json, const WeeklyLeaderboardBoard& board)
{
    json = {{"myPlace", board.myPlace}, {"myData", board.myData}};
    // An absent list is left out, while an empty one is written as [], so reading it back keeps
    // the difference.
    if (board.top)
        json["top"] = *board.top;
}

void from_json(const nlohmann::json& json, WeeklyLeaderboardBoard& board)
{
    board.myPlace = json.value("myPlace", 0);
    // An explicit null counts as absent and leaves the row at its defaults; converting null to a
    // row would throw.
    if (const auto it = json.find("myData"); it != json.end() && !it->is_null())
        it->get_to(board.myData);
    if (const auto it = json.find("top"); it != json.end() && !it->is_null())
        board.top = it->get<std::vector<WeeklyLeaderboardBoardRow>>();
}

void to_json(nlohmann::json& json, const WeeklyLeaderboardResponse& response)
{
    json = {{"weekId", response.weekId}};
    if (response.week)
        json["week"] = *response.week;
    if (response.total)
        json["total"] = *response.total;
}

void from_json(const nlohmann::json& json, WeeklyLeaderboardResponse& response)
{
    response.weekId = json.value("weekId", 0);
    // Null and missing boards both stay empty here, and IsValidResponse refuses them later.
    if (const auto it = json.find("week"); it != json.end() && !it->is_null())
        response.week = it->get<WeeklyLeaderboardBoard>();
    if (const auto it = json.find("total"); it != json.end() && !it->is_null())
        response.total = it->get<WeeklyLeaderboardBoard>();
}

std::optional<nlohmann::json> FetchWeeklyLeaderboardTask::Payload() const
{
    const IServerDelegate* credentials = Services::Get<IServerDelegate>();
    // Having no payload makes ServerTaskRunner::Send fail the task with status 0 before any
    // request is made.
    if (!credentials)
        return std::nullopt;
    // Values are matched to members by position; swapping the two strings would still compile.
    return nlohmann::json(FetchWeeklyLeaderboardTaskRequest{credentials->Uuid(), credentials->Secret(),
                                                            TOP_ROWS, StoredCounts()});
}

bool FetchWeeklyLeaderboardTask::IsValidResponse(WeeklyLeaderboardResponse& data)
{
    // Tests presence, not content: "top": [] passes, a board without "top" fails.
    return data.week && data.total && data.week->top && data.total->top;
}

std::optional<nlohmann::json> ReportWeeklyLeaderboardScoreTask::Payload() const
{
    const IServerDelegate* credentials = Services::Get<IServerDelegate>();
    if (!credentials)
        return std::nullopt;
    const WeeklyLeaderboardCounts counts = StoredCounts();
    // With 5 wins and 3 losses stored, a won game sends 5, 3 and "won"; the totals already include
    // it when CountGame ran first.
    return nlohmann::json(ReportWeeklyLeaderboardScoreTaskRequest{
        credentials->Uuid(), credentials->Secret(), {counts.won, counts.lost, m_victory ? "won" : "lost"}});
}

bool ReportWeeklyLeaderboardScoreTask::IsValidResponse(ReportWeeklyLeaderboardScoreTaskResponse& data)
{
    // The comparison is case-sensitive, and a missing "status" decodes to an empty string, so both
    // "OK" and {} fail the task.
    return data.status == "ok";
}

} // namespace Game
