#pragma once
// The program's backend commands: pointing the run at a backend (--backend, --backend-ca),
// printing the boards (--leaderboard: log in, registering on first use, then this week's and
// the all-time board with the player's own place), and letting reports of the last matches
// go out before a headless run ends.

#include "Engine/Platform/Application.h"
#include "Game/Frame/CommandLine.h"

#include <iosfwd>

namespace Game
{

struct WeeklyLeaderboardResponse;

// Call before start-up: the settings are read by the first request.
void ApplyBackendOptions(const ProgramOptions& options);

// Needs start-up to have run. 0 with the boards printed to `out`; 1 with the reason on `err`
// when the backend could not be reached or refused.
int RunLeaderboard(Engine::Application& app, std::ostream& out, std::ostream& err);

// Runs frames until the server task queue is empty, for at most the HTTP client's total limit
// per task left (a dead server cannot hold the exit for ever).
void FinishServerTasks(Engine::Application& app);

// The printed form of both boards.
[[nodiscard]] std::string FormatLeaderboard(const WeeklyLeaderboardResponse& response);

} // namespace Game
