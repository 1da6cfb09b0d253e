#pragma once
// Plays whole matches with no window along the game's own road: start-up, lobby, the play
// button, a match, the result panel's restart, the lobby again. Every press goes through the
// pointer input and the interface event system, and in the match the autopilot plays the
// local side the same way; the bot plays the other. One line per match, then a summary.

#include "Engine/Platform/Application.h"
#include "Engine/Platform/Input.h"

#include <chrono>
#include <cstdint>
#include <functional>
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
    // --frame-time sets another, for a window too, to play the same frames both ways.
    static constexpr double FRAME_SECONDS = 0.06;

    // Needs start-up to have run, on the headless backend or in a window (played in this process).
    explicit HeadlessMatches(Engine::Application& app);

    static constexpr int ROAD_FRAME_LIMIT = 2000; // frames for one screen change; then the road is broken

    // From the lobby (reached from the start-up scene the first time): presses play, plays the
    // match to its end, presses restart and waits for the lobby. Throws when a screen does not
    // come up.
    MatchReport PlayOne();
    // Plays `count` matches, printing "match N: ..." lines in order and the summary to `out`.
    // Each match is played by a process forked from this one at the lobby, at most `jobs` at
    // once, with the generator seeded from MatchSeed(runSeed, N): every match starts from the
    // same state, so the lines are the same whatever `jobs` is. A forked process ends with its
    // match (no way back to the lobby) and keeps its stored preferences in memory; the finished
    // matches are then announced here, in order, to whoever listens for finished games (the
    // leaderboard's counts). Throws when a match fails.
    std::vector<MatchReport> Play(int count, uint64_t runSeed, int jobs, std::ostream& out);
    [[nodiscard]] static uint64_t MatchSeed(uint64_t runSeed, int number) noexcept;

    // "match 1: winner=player time=93.4 launched=7/6"
    [[nodiscard]] static std::string FormatLine(int number, const MatchReport& report);

private:
    // From the lobby: presses play and plays the match to its end (`finished`) or its time
    // limit; stays in the match scene.
    MatchReport PlayMatch(bool& finished);
    void ReachLobby();
    template <class Condition> void RunUntil(Condition done, const char* what);
    void Press(const char* elementName);
    void AddAutopilot();
    void AnnounceFinished(const std::vector<MatchReport>& reports) const;
    std::vector<MatchReport> PlayHere(int count, uint64_t runSeed, std::ostream& out);
    static void PrintSummary(const std::vector<MatchReport>& reports, std::chrono::duration<double> wall,
                             std::ostream& out);

    Engine::Application* m_app;
    std::function<void(const Engine::PointerEvent&)> m_queuePointer; // into the next frame's input
    bool m_onRoad = false;                                           // the start-up scene was opened
};

} // namespace Game
