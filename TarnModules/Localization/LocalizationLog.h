#pragma once
// The module's log lines, each with the module's coloured tag in front.

#include <string_view>

namespace TarnModules::Localization
{

inline constexpr std::string_view LOG_TAG = "<color=#00B2AB>[Localization] </color>";

class LocalizationLog
{
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
};

} // namespace TarnModules::Localization
