#pragma once
// The module's log lines, each opened by its tag.

#include <string_view>

namespace TarnModules::Analytics
{

inline constexpr std::string_view ANALYTICS_LOG_TAG = "<color=#00B6FF>[Analytics Module] </color>";

class AnalyticsLog
{
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Info lines are built only when they will be written (the event path runs every frame).
    [[nodiscard]] static bool InfoEnabled() noexcept;
};

} // namespace TarnModules::Analytics
