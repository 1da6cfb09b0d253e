/*
 * The logging calls all end in Write, which drops lines below the minimum level and hands the rest
 * to the one installed sink. Sink and level are shared by the whole program, so a change to either
 * affects every later line.
 */
#include "Engine/Core/Log.h"

#include <cstdio>
#include <string>

namespace Engine
{
namespace
{

void WriteToStandardError(LogLevel level, std::string_view message)
{
    // A string_view need not end in a null character, so each text is printed with an explicit
    // length.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(Log::LevelName(level).size()),
                 Log::LevelName(level).data(), static_cast<int>(message.size()), message.data());
}

// Built on first use, so the sink is ready even when another static initialiser logs.
LogSink& Sink()
{
    static LogSink sink = WriteToStandardError;
    return sink;
}

LogLevel g_minimumLevel = LogLevel::Info;

} // namespace

void Log::Info(std::string_view message)
{
    Write(LogLevel::Info, message);
}

void Log::Warning(std::string_view message)
{
    Write(LogLevel::Warning, message);
}

void Log::Error(std::string_view message)
{
    Write(LogLevel::Error, message);
}

void Log::Exception(std::string_view message)
{
    Write(LogLevel::Exception, message);
}

void Log::Exception(const std::exception_ptr& error, std::string_view context)
{
    std::string text(context);
    if (!text.empty())
        text += ": ";
    // Rethrowing is how the type behind an exception_ptr is reached. Context "Load" with a
    // std::runtime_error("bad") logs "Load: bad"; a null pointer must not be rethrown and gets its
    // own text.
    try
    {
        if (error)
            std::rethrow_exception(error);
        text += "(no exception)";
    }
    catch (const std::exception& e)
    {
        text += e.what();
    }
    catch (...)
    {
        text += "unknown exception";
    }
    Write(LogLevel::Exception, text);
}

void Log::Write(LogLevel level, std::string_view message)
{
    // Relies on LogLevel listing its values from least to most severe.
    if (level < g_minimumLevel)
        return;
    if (Sink())
        Sink()(level, message);
}

LogSink Log::SetSink(LogSink sink)
{
    LogSink previous = std::move(Sink());
    // An empty sink brings back the standard error writer rather than silencing the log.
    Sink() = sink ? std::move(sink) : LogSink(WriteToStandardError);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level)
{
    g_minimumLevel = level;
}

bool Log::IsEnabled(LogLevel level) noexcept
{
    return level >= g_minimumLevel;
}

std::string_view Log::LevelName(LogLevel level) noexcept
{
    switch (level)
    {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Exception:
        return "exception";
    }
    // Reached only by a value cast from outside the enumerators.
    return "?";
}

} // namespace Engine
