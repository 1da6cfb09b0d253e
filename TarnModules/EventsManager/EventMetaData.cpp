/*
 * Tracks one event name's registrations and converts its last time to and from the stored 64-bit
 * form. The live time is an optional; the stored number is kept beside it and brought up to date
 * when the record is serialized.
 */
#include "TarnModules/EventsManager/EventMetaData.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace TarnModules::EventsManager
{
namespace
{

constexpr int64_t TICKS_AT_UNIX_EPOCH = 621'355'968'000'000'000; // 1970-01-01 since 0001-01-01
constexpr int64_t TICKS_MASK = (int64_t(1) << 62) - 1;
constexpr int64_t UTC_KIND = int64_t(1) << 62;

} // namespace

void EventMetaData::OnSent()
{
    ++m_registerCount;
    m_lastRegisterTime = UtcNow();
}

void EventMetaData::Reset() noexcept
{
    m_registerCount = 0;
    m_lastRegisterTime.reset();
}

int64_t EventMetaData::SerializedLastRegister() noexcept
{
    if (m_lastRegisterTime)
        m_lastRegister = ToBinary(*m_lastRegisterTime);
    return m_lastRegister;
}

void EventMetaData::Restore(int32_t registerCount, int64_t binaryTime) noexcept
{
    m_registerCount = registerCount;
    m_lastRegister = binaryTime;
    m_lastRegisterTime = FromBinary(binaryTime);
}

std::string EventMetaData::ToString() const
{
    std::string time;
    if (m_lastRegisterTime)
    {
        // Whole seconds keep the fraction out of the printed time; floor rounds down even before
        // 1970.
        const auto seconds = std::chrono::floor<std::chrono::seconds>(*m_lastRegisterTime);
        time = fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", std::chrono::sys_seconds(seconds.time_since_epoch()));
    }
    return fmt::format("{0} = '{1}' | {2} = '{3}' | {4} = '{5}'", "name", m_name, "registerCount",
                       m_registerCount, "lastRegister", time);
}

// Shifts the count from 1970 to year 1, then sets the kind flag: the Unix epoch, count 0, becomes
// 621355968000000000 + 2^62 = 5233041986427387904.
int64_t EventMetaData::ToBinary(UtcTime time) noexcept
{
    const int64_t ticks = time.time_since_epoch().count() + TICKS_AT_UNIX_EPOCH;
    return (ticks & TICKS_MASK) | UTC_KIND;
}

UtcTime EventMetaData::FromBinary(int64_t binary) noexcept
{
    // The mask drops bits 62 and 63, so the time is taken as UTC whatever they held. A stored 0
    // gives 0001-01-01.
    const int64_t ticks = (binary & TICKS_MASK) - TICKS_AT_UNIX_EPOCH;
    return UtcTime(UtcTicks(ticks));
}

} // namespace TarnModules::EventsManager
