#pragma once
// The weekly leaderboard's two backend calls and their request and response records: fetch
// the top of this week's and the all-time board with the player's place in each, and report
// a finished game with the stored totals.

#include "GameModules/Backend/ServerSimpleTask.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Game
{

struct WeeklyLeaderboardCounts
{
    int won = 0;
    int lost = 0;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(WeeklyLeaderboardCounts, won, lost)
};

struct FetchWeeklyLeaderboardTaskRequest
{
    std::string uuid;
    std::string secret;
    int count = 0;
    WeeklyLeaderboardCounts data;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(FetchWeeklyLeaderboardTaskRequest, uuid, secret, count, data)
};

struct ReportWeeklyLeaderboardScoreData
{
    int won = 0;
    int lost = 0;
    std::string lastMatchResult; // "won" or "lost"
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ReportWeeklyLeaderboardScoreData, won, lost, lastMatchResult)
};

struct ReportWeeklyLeaderboardScoreTaskRequest
{
    std::string uuid;
    std::string secret;
    ReportWeeklyLeaderboardScoreData data;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ReportWeeklyLeaderboardScoreTaskRequest, uuid, secret, data)
};

struct ReportWeeklyLeaderboardScoreTaskResponse
{
    std::string status;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ReportWeeklyLeaderboardScoreTaskResponse, status)
};

struct WeeklyLeaderboardBoardRow
{
    std::string uuid;
    std::string name;
    int won = 0;
    int lost = 0;
    // won / (won + lost); 0 without games.
    [[nodiscard]] float winRate() const noexcept;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(WeeklyLeaderboardBoardRow, uuid, name, won, lost)
};

struct WeeklyLeaderboardBoard
{
    int myPlace = 0; // 1 is the first place; 0 when the player has no game on this board
    WeeklyLeaderboardBoardRow myData;
    std::optional<std::vector<WeeklyLeaderboardBoardRow>> top; // none when the answer lacked it
};
void to_json(nlohmann::json& json, const WeeklyLeaderboardBoard& board);
void from_json(const nlohmann::json& json, WeeklyLeaderboardBoard& board);

struct WeeklyLeaderboardResponse
{
    std::optional<WeeklyLeaderboardBoard> week;  // this week's board
    std::optional<WeeklyLeaderboardBoard> total; // the all-time board
    int weekId = 0;
};
void to_json(nlohmann::json& json, const WeeklyLeaderboardResponse& response);
void from_json(const nlohmann::json& json, WeeklyLeaderboardResponse& response);

class FetchWeeklyLeaderboardTask final : public ServerSimpleTask<WeeklyLeaderboardResponse>
{
public:
    static constexpr int TOP_ROWS = 100;

    [[nodiscard]] bool IsCachingEnabled() const override { return true; }
    [[nodiscard]] Engine::TypeKey Type() const override
    {
        return Engine::TypeKeyOf<FetchWeeklyLeaderboardTask>();
    }
    [[nodiscard]] std::string Hash() const override { return "FetchWeeklyLeaderboardTask"; }
    [[nodiscard]] ServerTaskDuplicatePolicy DuplicatePolicy() const override
    {
        return ServerTaskDuplicatePolicy::ReplaceAnyPreviousTasks;
    }
    [[nodiscard]] std::string ServerFunctionName() const override { return "getWeeklyLeaderboard"; }
    [[nodiscard]] std::optional<nlohmann::json> Payload() const override;
    // Both boards there, each with its top list (which may be empty).
    [[nodiscard]] bool IsValidResponse(WeeklyLeaderboardResponse& data) override;
};

class ReportWeeklyLeaderboardScoreTask final
    : public ServerSimpleTask<ReportWeeklyLeaderboardScoreTaskResponse>
{
public:
    explicit ReportWeeklyLeaderboardScoreTask(bool victory) : m_victory(victory) {}

    [[nodiscard]] Engine::TypeKey Type() const override
    {
        return Engine::TypeKeyOf<ReportWeeklyLeaderboardScoreTask>();
    }
    [[nodiscard]] std::string Hash() const override { return "ReportWeeklyLeaderboardScoreTask"; }
    [[nodiscard]] ServerTaskDuplicatePolicy DuplicatePolicy() const override
    {
        return ServerTaskDuplicatePolicy::ReplaceAnyPreviousTasks;
    }
    [[nodiscard]] std::string ServerFunctionName() const override { return "reportWeeklyLeaderboard"; }
    // The stored totals as they are when the task runs, and this game's result.
    [[nodiscard]] std::optional<nlohmann::json> Payload() const override;
    // Only a "status" of exactly "ok".
    [[nodiscard]] bool IsValidResponse(ReportWeeklyLeaderboardScoreTaskResponse& data) override;

private:
    bool m_victory;
};

} // namespace Game
