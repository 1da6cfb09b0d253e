#pragma once
// UTC moments as the module stores them, and the clocks that give "now". Stored date-times
// are 64-bit integers: 100-nanosecond ticks since 0001-01-01 00:00 in the low 62 bits and
// the kind in the top two (1 = UTC).

#include <cstdint>
#include <string>

namespace TarnModules::Analytics
{

struct UtcDateTime
{
    int64_t ticks = 0; // 100 ns units since 0001-01-01 00:00 UTC

    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    [[nodiscard]] static UtcDateTime FromUnixSeconds(double seconds) noexcept;
    // The stored form's kind bits are dropped; 0 stays the zero moment.
    [[nodiscard]] static UtcDateTime FromStored(int64_t stored) noexcept;
    [[nodiscard]] int64_t ToStored() const noexcept;

    [[nodiscard]] double SecondsSince(UtcDateTime earlier) const noexcept
    {
        return static_cast<double>(ticks - earlier.ticks) / TICKS_PER_SECOND;
    }
    [[nodiscard]] UtcDateTime PlusSeconds(double seconds) const noexcept;

    [[nodiscard]] int Year() const noexcept;
    [[nodiscard]] int DayOfYear() const noexcept; // 1 to 366
    // Monday 1 ... Sunday 7.
    [[nodiscard]] int WeekdayNumber() const noexcept;
    // Week 1 holds 1 January; every later week starts on a Monday.
    [[nodiscard]] int WeekNumber() const noexcept;
    // "yyyy-MM-dd"
    [[nodiscard]] std::string DayText() const;

    friend bool operator==(UtcDateTime, UtcDateTime) = default;
};

class ITimeProvider
{
public:
    virtual ~ITimeProvider() = default;
    [[nodiscard]] virtual UtcDateTime Time() const = 0;
};

class UtcNowProvider final : public ITimeProvider
{
public:
    [[nodiscard]] static UtcNowProvider& Instance();
    [[nodiscard]] UtcDateTime Time() const override;
};

class CustomTimeProvider final : public ITimeProvider
{
public:
    explicit CustomTimeProvider(UtcDateTime time) : m_time(time) {}
    [[nodiscard]] UtcDateTime Time() const override { return m_time; }
    void SetTime(UtcDateTime time) noexcept { m_time = time; }
    void AdvanceSeconds(double seconds) noexcept { m_time = m_time.PlusSeconds(seconds); }

private:
    UtcDateTime m_time;
};

// The clock every "now" of the module reads: the real UTC time unless a test puts another.
class AnalyticsClock
{
public:
    [[nodiscard]] static const ITimeProvider& Current() noexcept;
    [[nodiscard]] static UtcDateTime Now() { return Current().Time(); }
    // Null goes back to the real clock. The provider must outlive its use.
    static void Set(const ITimeProvider* provider) noexcept;
};

} // namespace TarnModules::Analytics
