/*
 * Forwards backend messages to the engine log with a common tag in front, and offers MaskSecrets
 * to blank secret values in JSON text. The log methods do not mask anything themselves, so callers
 * must apply it first.
 */
#include "GameModules/Backend/BackendLog.h"

#include "Engine/Core/Log.h"

namespace Game
{
namespace
{

std::string Tagged(std::string_view message)
{
    std::string line(BackendLog::TAG);
    line += message;
    return line;
}

} // namespace

void BackendLog::Info(std::string_view message)
{
    Engine::Log::Info(Tagged(message));
}

void BackendLog::Warning(std::string_view message)
{
    Engine::Log::Warning(Tagged(message));
}

void BackendLog::Error(std::string_view message)
{
    Engine::Log::Error(Tagged(message));
}

// Copies the text while replacing string values of the "secret" key: {"secret": "ab"} keeps its
// key, colon, space and quotes, and only ab becomes the mask.
std::string BackendLog::MaskSecrets(std::string_view text)
{
    static constexpr std::string_view KEY = "\"secret\"";
    std::string masked;
    size_t from = 0;
    for (size_t at = text.find(KEY); at != std::string_view::npos; at = text.find(KEY, from))
    {
        size_t i = at + KEY.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        // Without a colon the match is not a key, so it is copied unchanged and the search resumes
        // after it.
        if (i >= text.size() || text[i] != ':')
        {
            masked.append(text.substr(from, i - from));
            from = i;
            continue;
        }
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (i >= text.size() || text[i] != '"')
        {
            masked.append(text.substr(from, i - from));
            from = i;
            continue;
        }
        size_t end = i + 1;
        // A backslash skips two characters, so an escaped quote does not end the value.
        while (end < text.size() && text[end] != '"')
            end += text[end] == '\\' ? 2 : 1;
        masked.append(text.substr(from, i + 1 - from));
        masked.append(SECRET_MASK);
        // An unterminated value is masked to the end of the text and gets no closing quote.
        if (end < text.size())
            masked += '"';
        // The escape step can carry end past the text, hence the clamp.
        from = std::min(end + 1, text.size());
    }
    masked.append(text.substr(std::min(from, text.size())));
    return masked;
}

} // namespace Game
