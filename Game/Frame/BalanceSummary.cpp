/*
 * One pass over the reports counts wins by winner id and gathers the match lengths; the counts
 * then become win rates with their intervals, the lengths become quartiles, and all nine numbers
 * go into one line of text. A match won by neither id 1 nor id 2 still counts in both
 * denominators, so the two rates need not add up to 1. No reports at all gives zeros throughout.
 */
#include "Game/Frame/BalanceSummary.h"

#include "Game/Frame/HeadlessMatches.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Game
{
namespace
{

constexpr double Z_95 = 1.959963984540054; // two-sided 95% point of the normal distribution

} // namespace

WinRate WinRateOf(int wins, int matches) noexcept
{
    if (matches <= 0)
        return {};
    const double n = matches;
    const double p = std::clamp(wins / n, 0.0, 1.0);
    const double z2 = Z_95 * Z_95;
    const double centre = (p + z2 / (2.0 * n)) / (1.0 + z2 / n);
    // For 11 wins in 20, p is 0.55, centre about 0.542 and half about 0.200, so the interval is
    // 0.342 to 0.742.
    const double half = Z_95 * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / (1.0 + z2 / n);
    return {p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

LengthQuartiles QuartilesOf(std::span<const double> lengths)
{
    if (lengths.empty())
        return {};
    std::vector<double> sorted(lengths.begin(), lengths.end());
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q)
    {
        // With lengths 10, 20, 30, 40 and q = 0.25 the position is 0.75, which gives 10 + 0.75 *
        // 10 = 17.5.
        const double position = q * static_cast<double>(sorted.size() - 1);
        const auto below = static_cast<size_t>(std::floor(position));
        const size_t above = std::min(below + 1, sorted.size() - 1);
        return sorted[below] + (position - static_cast<double>(below)) * (sorted[above] - sorted[below]);
    };
    return {at(0.25), at(0.5), at(0.75)};
}

std::string FormatBalance(std::span<const MatchReport> reports)
{
    int player = 0;
    int bot = 0;
    std::vector<double> lengths;
    lengths.reserve(reports.size());
    for (const MatchReport& report : reports)
    {
        player += report.winnerPlayerId == 1;
        bot += report.winnerPlayerId == 2;
        lengths.push_back(report.gameSeconds);
    }
    const int matches = static_cast<int>(reports.size());
    const WinRate p = WinRateOf(player, matches);
    const WinRate b = WinRateOf(bot, matches);
    const LengthQuartiles q = QuartilesOf(lengths);
    return fmt::format(
        "player-wins={:.3f} [{:.3f},{:.3f}] bot-wins={:.3f} [{:.3f},{:.3f}] length={:.1f}/{:.1f}/{:.1f}",
        p.rate, p.low, p.high, b.rate, b.low, b.high, q.lower, q.median, q.upper);
}

} // namespace Game
