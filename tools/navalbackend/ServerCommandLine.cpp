/*
 * Turns the program's arguments into settings and runs one server process with them. Parsing only
 * collects values and stops at the first mistake, leaving its message in the result; files, blocks
 * and the database are first touched by RunServer. RunServer looks at neither `help` nor `error`,
 * so its caller has to deal with both beforehand. Stopping goes through a thread of its own that
 * waits for the signals and calls Stop on the server.
 */
#include "tools/navalbackend/ServerCommandLine.h"

#include <pthread.h>

#include <charconv>
#include <csignal>
#include <ostream>
#include <thread>

namespace NavalBackend
{
namespace
{

bool ParseInt(std::string_view text, int minimum, int maximum, int& value)
{
    // The whole text must be a number, so "80x" fails. A number out of range has already been
    // written to `value` when this answers false.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size() && value >= minimum && value <= maximum;
}

// Masks the stop signals in every thread made from here on; one thread waits for them.
sigset_t StopSignals()
{
    // Only builds the set; RunServer blocks it and passes the same set to sigwait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

ServerCommandLine ParseServerCommandLine(std::span<const std::string_view> arguments)
{
    ServerCommandLine options;
    options.settings.port = DEFAULT_PORT;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view name = arguments[i];
        // The one option without a value. Parsing goes on after it, so `help` and `error` can both
        // be set.
        if (name == "--help")
        {
            options.help = true;
            continue;
        }
        // Checked before the name is known, hence the message that covers both cases.
        if (i + 1 >= arguments.size())
        {
            options.error = "unknown option or missing value: \"" + std::string(name) + "\"";
            return options;
        }
        // The next argument is taken as the value whatever it looks like: "--host --port" sets the
        // host to "--port". A repeated option replaces the earlier value, except --geo-entry,
        // which collects.
        const std::string_view value = arguments[++i];
        bool ok = true;
        if (name == "--port")
            ok = ParseInt(value, 0, 65535, options.settings.port);
        else if (name == "--host")
            options.settings.host = value;
        else if (name == "--db")
            options.database = value;
        else if (name == "--cert")
            options.settings.certFile = value;
        else if (name == "--key")
            options.settings.keyFile = value;
        else if (name == "--geo")
            options.geoFile = value;
        else if (name == "--geo-entry")
        {
            // Only the first '=' splits. Whether the two parts make a valid block and code is
            // decided later by GeoTable::Add.
            const size_t equals = value.find('=');
            ok = equals != std::string_view::npos;
            if (ok)
                options.geoEntries.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
        else if (name == "--fault")
        {
            const std::optional<Fault> fault = ParseFault(value);
            ok = fault.has_value();
            options.settings.fault = fault.value_or(Fault::None);
        }
        else if (name == "--fault-delay")
            ok = ParseInt(value, 0, 3600, options.settings.faultDelaySeconds);
        else if (name == "--threads")
            ok = ParseInt(value, 1, 1024, options.settings.threads);
        else
        {
            options.error = "unknown option \"" + std::string(name) + "\"";
            return options;
        }
        if (!ok)
        {
            options.error = "invalid value \"" + std::string(value) + "\" for " + std::string(name);
            return options;
        }
    }
    return options;
}

std::string ServerUsageText()
{
    // The defaults are plain text here: a change of DEFAULT_PORT or of the default database name
    // has to be repeated by hand.
    return "usage: navalbackend [options]\n\n"
           "  --port P             listen on port P (0 picks a free one; default 8765)\n"
           "  --host H             listen address (default 127.0.0.1)\n"
           "  --db FILE|URL        SQLite file (default navalbackend.sqlite) or postgresql://...\n"
           "  --cert C --key K     serve HTTPS with this certificate and key (PEM)\n"
           "  --geo FILE           JSON table of address blocks to country codes\n"
           "  --geo-entry B=CODE   one more block, e.g. 127.0.0.0/8=DE\n"
           "  --threads N          requests served at once (default 32)\n"
           "  --fault MODE         misbehave for tests: 403 505 500 garbage truncated slow hangup\n"
           "  --fault-delay S      how long the slow fault keeps a request waiting (default 30)\n";
}

int RunServer(const ServerCommandLine& options, std::ostream& out, std::ostream& err)
{
    const sigset_t signals = StopSignals();
    // Must come before any thread starts, because threads inherit the mask. In a thread that left
    // the signals open, SIGTERM would end the process at once instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try
    {
        GeoTable geo;
        std::string error;
        if (!options.geoFile.empty() && !geo.LoadFile(options.geoFile, &error))
            throw std::runtime_error(error);
        // Added after the file, so an entry for a block that the file already holds does not
        // replace it: the first of equal blocks wins in Lookup.
        for (const auto& [block, code] : options.geoEntries)
            if (!geo.Add(block, code, &error))
                throw std::runtime_error(error);
        // Store, service and server are built in this order and destroyed in reverse, so the store
        // outlives what was built on it.
        std::unique_ptr<BackendStore> store = OpenStore(options.database);
        BackendService service(*store, std::move(geo));
        BackendServer server(service, options.settings);
        // Binding comes before the message, which must show the real port when 0 was asked for;
        // std::endl flushes it to a waiting caller.
        const int port = server.Bind();
        out << "navalbackend: listening on " << (server.IsTls() ? "https" : "http") << "://"
            << options.settings.host << ":" << port << "/" << std::endl;
        std::thread stopper(
            [&server, signals]
            {
                int received = 0;
                sigwait(&signals, &received);
                server.Stop();
            });
        server.Run();
        // Run also ends without a signal when listening fails; wake the waiting thread then.
        pthread_kill(stopper.native_handle(), SIGTERM);
        // The thread refers to `server`, so it has to end before this scope does. When Run ended
        // without a signal, Stop is called after Run has returned.
        stopper.join();
        out << "navalbackend: stopped" << std::endl;
        return 0;
    }
    catch (const std::exception& error)
    {
        err << "navalbackend: " << error.what() << std::endl;
        return 1;
    }
}

} // namespace NavalBackend
