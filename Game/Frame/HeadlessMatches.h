#pragma once
// Plays whole matches with no window: each in a freshly loaded match scene, the local side
// played by the autopilot through the real input path, the other by the bot. One line per
// match, then a summary.

#include "Engine/Platform/Application.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Game
{

struct MatchReport
{
    int32_t winnerPlayerId = 0; // 0 nobody (time ran out), 1 the local player, 2 the bot
    double gameSeconds = 0.0;
    int launchedByPlayer = 0;
    int launchedByBot = 0;
    std::string scene;
};

class HeadlessMatches
{
public:
    static constexpr double MATCH_TIME_LIMIT = 600.0; // game seconds; then nobody wins
    // Three fixed steps a frame: nobody watches, so the per-frame work is done less often.
    static constexpr double FRAME_SECONDS = 0.06;

    // Needs start-up to have run; the application's backend must be the headless one.
    explicit HeadlessMatches(Engine::Application& app);

    // Plays one match to its end and reports it.
    MatchReport PlayOne();
    // Plays `count` matches, printing "match N: ..." lines and the summary to `out`.
    std::vector<MatchReport> Play(int count, std::ostream& out);

    // "match 1: winner=player time=93.4 launched=7/6"
    [[nodiscard]] static std::string FormatLine(int number, const MatchReport& report);

private:
    Engine::Application* m_app;
};

} // namespace Game
