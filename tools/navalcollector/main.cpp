// navalcollector: a local receiver of the game's analytics batches.
//   navalcollector [--port P] [--out FILE] [--quiet] [--fail STATUS[:COUNT]] [--delay-ms N]

#include "tools/navalcollector/CollectorServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace
{

// Reads the options, starts the collector and keeps the process alive until SIGINT or SIGTERM.
// Each option is checked as it is read, and the first bad one ends the program with the usage text
// and code 2. The signal handler only sets this flag, which the loop in main polls before it stops
// the server.
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnSignal(int)
{
    g_stop = 1;
}

// Accepts the text only if stoi consumes all of it: "80x" stops after 2 of 3 characters and fails.
// Empty or too large numbers throw and also return false. `out` changes only on success, so
// defaults survive a failure.
bool ParseInt(std::string_view text, int minimum, int maximum, int& out)
{
    try
    {
        size_t used = 0;
        const int value = std::stoi(std::string(text), &used);
        if (used != text.size() || value < minimum || value > maximum)
            return false;
        out = value;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

int Usage(const std::string& problem)
{
    std::cerr
        << "navalcollector: " << problem << "\n"
        << "usage: navalcollector [--port P] [--out FILE] [--quiet] [--fail STATUS[:COUNT]] [--delay-ms N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    NavalCollector::CollectorOptions options;
    options.echo = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        // An option that needs a value but comes last matches no branch below and is reported as
        // unknown.
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue)
        {
            if (!ParseInt(argv[++i], 0, 65535, options.port))
                return Usage("bad port");
        }
        else if (arg == "--out" && hasValue)
            options.outFile = argv[++i];
        else if (arg == "--quiet")
            options.echo = false;
        else if (arg == "--fail" && hasValue)
        {
            const std::string value = argv[++i];
            const size_t colon = value.find(':');
            // "503:2" gives status 503 and count 2. Without a colon, substr takes the whole text
            // and failCount keeps its default of -1, which means always.
            if (!ParseInt(value.substr(0, colon), 100, 599, options.failStatus))
                return Usage("bad status for --fail");
            if (colon != std::string::npos &&
                !ParseInt(value.substr(colon + 1), 0, 1000000, options.failCount))
                return Usage("bad count for --fail");
        }
        else if (arg == "--delay-ms" && hasValue)
        {
            if (!ParseInt(argv[++i], 0, 600000, options.delayMilliseconds))
                return Usage("bad value for --delay-ms");
        }
        else
            return Usage("unknown option \"" + std::string(arg) + "\"");
    }
    NavalCollector::CollectorServer server(options);
    if (!server.Start())
    {
        std::cerr << "navalcollector: cannot listen on port " << options.port << "\n";
        return 1;
    }
    std::cout << "navalcollector: listening on " << server.BaseUrl() << "/2/httpapi" << std::endl;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The flag is read every 100 ms, so shutdown may lag a signal by about that long.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
