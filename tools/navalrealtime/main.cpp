// navalrealtime: the local realtime server. Listens on 127.0.0.1 by default; --port 0 takes
// a free port and prints it, so that tests and scripts can start it without clashing.

#include "tools/navalrealtime/RealtimeServer.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace
{

// Shared by the signal handler and the loop in main. A handler may portably write to this type,
// and volatile makes the loop read the flag afresh on each pass.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag, because stopping the server or printing is not something a signal handler
// can do portably; main does both once its loop ends.
extern "C" void OnStop(int)
{
    g_stop = 1;
}

constexpr std::string_view USAGE = R"(usage: navalrealtime [options]

options:
  --port P              UDP port to listen on (0: a free port, printed at start; default 5055)
  --host ADDRESS        numeric address to listen on (default 127.0.0.1)
  --regions A,B,...     region codes served; the first is the default (default eu,us,asia)
  --app-id ID           accept only clients that name this application
  --idle-timeout MS     drop a client that sends nothing for MS milliseconds (default 10000)
  --rate N              messages per second a client may send (default 500)
  --burst N             messages a client may send at once above its rate (default 1000)
  --clock-start MS      the server clock's value at start (default: milliseconds since 1970)
  --help                print this help
)";

// Succeeds only if the whole text is one number that fits T: "50x", "+5", " 5" and "" all fail. On
// "50x" out has already become 50, so callers must check the result before using it.
template <class T> bool ParseNumber(std::string_view text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Drops empty parts but keeps spaces: "eu,,us," gives "eu" and "us", while "eu, us" gives "eu" and
// " us".
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // After a trailing comma start equals the size, which find and substr still accept; that pass
    // sees an empty part and ends at the npos check.
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (!part.empty())
            parts.emplace_back(part);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// Answers an error text, or "" when every option was understood.
std::string ParseOptions(int argc, char** argv, NavalRealtime::ServerSettings& settings, bool& help)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view name = argv[i];
        if (name == "--help")
        {
            // Parsing goes on after --help, so a later bad option still wins and main reports the
            // error instead of the help.
            help = true;
            continue;
        }
        // Runs before the name is compared, so a last argument without a value ends here whether
        // or not the option is known.
        if (i + 1 >= argc)
            return "unknown option or missing value: " + std::string(name);
        // The next argument is taken as the value whatever it looks like: "--host --port" sets the
        // host to "--port".
        const std::string_view value = argv[++i];
        bool ok = true;
        if (name == "--port")
            ok = ParseNumber(value, settings.port);
        else if (name == "--host")
            settings.host = value;
        else if (name == "--regions")
        {
            settings.regions = SplitList(value);
            // A value such as "," leaves no region, and the first one has to exist as the default.
            ok = !settings.regions.empty();
        }
        else if (name == "--app-id")
            settings.appId = value;
        else if (name == "--idle-timeout")
            ok = ParseNumber(value, settings.idleTimeoutMs) && settings.idleTimeoutMs > 0;
        else if (name == "--rate")
            ok = ParseNumber(value, settings.messagesPerSecond) && settings.messagesPerSecond > 0;
        else if (name == "--burst")
            ok = ParseNumber(value, settings.messageBurst) && settings.messageBurst >= 1;
        else if (name == "--clock-start")
        {
            uint64_t start = 0;
            ok = ParseNumber(value, start);
            settings.clockStartMs = start;
        }
        else
            return "unknown option: " + std::string(name);
        if (!ok)
            return "invalid value \"" + std::string(value) + "\" for " + std::string(name);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    NavalRealtime::ServerSettings settings;
    bool help = false;
    // Exit codes tell callers what happened: 2 for bad options, 1 for a failed start, 0 for help
    // or a normal stop.
    if (const std::string error = ParseOptions(argc, argv, settings, help); !error.empty())
    {
        std::cerr << "navalrealtime: " << error << "\n\n" << USAGE;
        return 2;
    }
    if (help)
    {
        std::cout << USAGE;
        return 0;
    }
    NavalRealtime::RealtimeServer server(settings);
    std::string error;
    if (!server.Start(&error))
    {
        std::cerr << "navalrealtime: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
    // Prints the server's own port because settings.port may be 0; endl flushes, so a script
    // reading through a pipe gets the line at once.
    std::cout << "navalrealtime: listening on " << settings.host << ":" << server.Port() << std::endl;
    // The flag is checked only between calls, so a signal takes effect once the current Service
    // call returns.
    while (!g_stop)
        server.Service(10);
    server.Stop();
    const NavalRealtime::ServerStats& stats = server.Stats();
    std::cout << "navalrealtime: stopped; " << stats.peersConnected << " connections, " << stats.peersDropped
              << " dropped, " << stats.roomsCreated << " rooms, " << stats.remoteCallsRelayed
              << " remote calls relayed" << std::endl;
    return 0;
}
