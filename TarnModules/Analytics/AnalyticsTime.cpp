/*
 * Converts between tick counts, stored values and calendar numbers, and supplies the current time.
 * The calendar methods go through Days, which reduces a moment to its whole UTC day, so the time
 * of day does not affect them. AnalyticsClock hands out the provider set last, or the system clock
 * when there is none.
 */
#include "TarnModules/Analytics/AnalyticsTime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

namespace TarnModules::Analytics
{
namespace
{

constexpr int64_t TICKS_PER_DAY = 86'400LL * UtcDateTime::TICKS_PER_SECOND;
constexpr int64_t KIND_MASK = int64_t(3) << 62;
constexpr int64_t KIND_UTC = int64_t(1) << 62;

std::chrono::sys_days Days(const UtcDateTime& time) noexcept
{
    const int64_t sinceEpoch = time.ticks - UtcDateTime::UNIX_EPOCH_TICKS;
    int64_t days = sinceEpoch / TICKS_PER_DAY;
    // Integer division cuts towards zero, so moments before 1970 need a step down: one tick before
    // the epoch gives 0 with remainder -1, which becomes day -1, 31 December 1969.
    if (sinceEpoch % TICKS_PER_DAY < 0)
        --days;
    return std::chrono::sys_days(std::chrono::days(days));
}

const ITimeProvider* g_clock = nullptr;

} // namespace

UtcDateTime UtcDateTime::FromUnixSeconds(double seconds) noexcept
{
    return {UNIX_EPOCH_TICKS + static_cast<int64_t>(std::llround(seconds * TICKS_PER_SECOND))};
}

UtcDateTime UtcDateTime::FromStored(int64_t stored) noexcept
{
    return {stored & ~KIND_MASK};
}

int64_t UtcDateTime::ToStored() const noexcept
{
    // Without the case for zero, the zero moment would be stored as a bare kind bit and no longer
    // compare equal to 0.
    return ticks == 0 ? 0 : (ticks & ~KIND_MASK) | KIND_UTC;
}

UtcDateTime UtcDateTime::PlusSeconds(double seconds) const noexcept
{
    return {ticks + static_cast<int64_t>(std::llround(seconds * TICKS_PER_SECOND))};
}

int UtcDateTime::Year() const noexcept
{
    return int(std::chrono::year_month_day(Days(*this)).year());
}

int UtcDateTime::DayOfYear() const noexcept
{
    const std::chrono::sys_days day = Days(*this);
    const std::chrono::year_month_day date(day);
    const std::chrono::sys_days first =
        std::chrono::year_month_day(date.year(), std::chrono::January, std::chrono::day(1));
    return static_cast<int>((day - first).count()) + 1;
}

int UtcDateTime::WeekdayNumber() const noexcept
{
    return static_cast<int>(std::chrono::weekday(Days(*this)).iso_encoding());
}

// Not the ISO week. In 2025, 1 January is a Wednesday (3), so Sunday the 5th gives (4 + 2) / 7 + 1
// = 1 and Monday the 6th gives (5 + 2) / 7 + 1 = 2. The last days of December stay in their own
// year, as week 53 for 31 December 2025.
int UtcDateTime::WeekNumber() const noexcept
{
    const std::chrono::year_month_day date(Days(*this));
    const std::chrono::sys_days first =
        std::chrono::year_month_day(date.year(), std::chrono::January, std::chrono::day(1));
    const int firstWeekday = static_cast<int>(std::chrono::weekday(first).iso_encoding()); // 1..7
    // Days of week 1 before 1 January, counted from its Monday.
    return (DayOfYear() - 1 + (firstWeekday - 1)) / 7 + 1;
}

std::string UtcDateTime::DayText() const
{
    const std::chrono::year_month_day date(Days(*this));
    return fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
}

UtcNowProvider& UtcNowProvider::Instance()
{
    static UtcNowProvider instance;
    return instance;
}

UtcDateTime UtcNowProvider::Time() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // A tick is 100 nanoseconds, and the system clock counts from 1970, so the epoch's ticks are
    // added below.
    const int64_t hundredNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return {UtcDateTime::UNIX_EPOCH_TICKS + hundredNanos};
}

const ITimeProvider& AnalyticsClock::Current() noexcept
{
    return g_clock ? *g_clock : UtcNowProvider::Instance();
}

void AnalyticsClock::Set(const ITimeProvider* provider) noexcept
{
    g_clock = provider;
}

} // namespace TarnModules::Analytics
