#pragma once
// What the event database knows of one event name: how often it was registered since it was
// created or reset, and when last. Stored times are 64-bit binary date-times: 100 ns ticks
// since 0001-01-01 UTC in bits 0-61 and the UTC kind flag in bit 62.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace TarnModules::EventsManager
{

// 100 ns ticks reach year 1 as the stored form does; system_clock's nanoseconds do not.
using UtcTicks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using UtcTime = std::chrono::time_point<std::chrono::system_clock, UtcTicks>;

[[nodiscard]] inline UtcTime UtcNow() noexcept
{
    return std::chrono::time_point_cast<UtcTicks>(std::chrono::system_clock::now());
}

class EventMetaData
{
public:
    explicit EventMetaData(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    [[nodiscard]] int32_t registerCount() const noexcept { return m_registerCount; }
    [[nodiscard]] bool hasBeenRegistered() const noexcept { return m_registerCount > 0; }
    [[nodiscard]] const std::optional<UtcTime>& lastRegister() const noexcept { return m_lastRegisterTime; }
    void SetLastRegister(std::optional<UtcTime> time) noexcept { m_lastRegisterTime = time; }

    // One more registration, now.
    void OnSent();
    // Count 0, no time.
    void Reset() noexcept;

    // The persisted time: refreshed from lastRegister before writing, kept when there is none.
    [[nodiscard]] int64_t SerializedLastRegister() noexcept;
    // Fills the record from stored values; the time is then always present.
    void Restore(int32_t registerCount, int64_t binaryTime) noexcept;

    // For logs only.
    [[nodiscard]] std::string ToString() const;

    [[nodiscard]] static int64_t ToBinary(UtcTime time) noexcept;
    [[nodiscard]] static UtcTime FromBinary(int64_t binary) noexcept;

private:
    std::string m_name;
    int32_t m_registerCount = 0;
    int64_t m_lastRegister = 0;
    std::optional<UtcTime> m_lastRegisterTime;
};

} // namespace TarnModules::EventsManager
