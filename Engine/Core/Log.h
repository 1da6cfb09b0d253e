#pragma once
// The one log of the game, with the engine's four levels. A sink can be installed (tests
// capture lines with it); the default sink writes to standard error.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Engine
{

enum class LogLevel
{
    Info,
    Warning,
    Error,
    Exception,
};

using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log
{
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message);
    // Logs the exception held by `error` at the exception level, with its what() text.
    static void Exception(const std::exception_ptr& error, std::string_view context = {});

    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink; returns the previous one so that a scope can restore it.
    static LogSink SetSink(LogSink sink);
    // Lines below this level are dropped (the headless runner keeps only warnings and up).
    static void SetMinimumLevel(LogLevel level);
    // Whether a line of this level is written: callers skip building lines nobody reads.
    [[nodiscard]] static bool IsEnabled(LogLevel level) noexcept;

    [[nodiscard]] static std::string_view LevelName(LogLevel level) noexcept;
};

} // namespace Engine
