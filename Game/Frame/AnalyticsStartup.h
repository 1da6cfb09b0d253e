#pragma once
// Analytics for one run of the game: the trackers registered, the start-up routine's two
// awaited steps (tracking authorisation, then the analytics module), and the match events.
// Balance runs of headless matches and the leaderboard printout report nothing.

#include "Game/Analytics/MatchAnalytics.h"
#include "Game/Frame/CommandLine.h"

#include <memory>

namespace Game
{

class AnalyticsStartup
{
public:
    // After start-up has registered its services.
    explicit AnalyticsStartup(const ProgramOptions& options);
    ~AnalyticsStartup();
    AnalyticsStartup(const AnalyticsStartup&) = delete;
    AnalyticsStartup& operator=(const AnalyticsStartup&) = delete;

    [[nodiscard]] static bool WantedFor(const ProgramOptions& options) noexcept;

    // Ends the analytics session and gives the last batch up to `seconds` to be delivered,
    // before the program's frames stop (what is not delivered waits for the next run).
    void FinishDeliveries(double seconds = 2.0);

private:
    std::unique_ptr<MatchAnalytics> m_matches;
    bool m_installed = false;
};

} // namespace Game
