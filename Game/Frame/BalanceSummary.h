#pragma once
// What a run of many matches says about the fleets' balance: each side's win rate with a 95%
// confidence interval, and the quartiles of the matches' lengths.

#include <span>
#include <string>

namespace Game
{

struct MatchReport;

// A share of wins with its 95% interval (Wilson score: sound for few matches and for rates
// near 0 or 1, where the normal approximation leaves [0, 1]).
struct WinRate
{
    double rate = 0.0; // wins / matches; 0 with no matches
    double low = 0.0;  // the interval's ends, within [0, 1]
    double high = 0.0;
};

struct LengthQuartiles
{
    double lower = 0.0; // game seconds; all 0 with no matches
    double median = 0.0;
    double upper = 0.0;
};

[[nodiscard]] WinRate WinRateOf(int wins, int matches) noexcept;
// Linearly interpolated between the sorted lengths, as most statistics tools do by default.
[[nodiscard]] LengthQuartiles QuartilesOf(std::span<const double> lengths);

// The tail the summary line carries after the win counts:
// "player-wins=0.550 [0.342,0.742] bot-wins=0.450 [0.258,0.658] length=61.2/80.4/95.0"
[[nodiscard]] std::string FormatBalance(std::span<const MatchReport> reports);

} // namespace Game
