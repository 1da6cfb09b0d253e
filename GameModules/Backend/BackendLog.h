#pragma once
// The backend module's log lines, tagged "[Backend] ", and the mask that keeps credentials
// out of them: the text of every "secret" member is replaced before a line is written.

#include <string>
#include <string_view>

namespace Game
{

class BackendLog
{
public:
    static constexpr std::string_view TAG = "[Backend] ";
    static constexpr std::string_view SECRET_MASK = "***";

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);

    // `text` with the string value of every "secret" member replaced by SECRET_MASK. Works on
    // any text, JSON or not, also cut off in the middle of a value.
    [[nodiscard]] static std::string MaskSecrets(std::string_view text);
};

} // namespace Game
