#pragma once
// The options of `navalbackend` and the run of one server process: open the store, bind,
// print the address (so that a caller asking for port 0 learns the port), serve until SIGINT
// or SIGTERM.

#include "tools/navalbackend/BackendServer.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace NavalBackend
{

// The port the game's Local environment expects.
inline constexpr int DEFAULT_PORT = 8765;

struct ServerCommandLine
{
    ServerSettings settings;
    std::string database = "navalbackend.sqlite"; // a SQLite file or a postgresql:// address
    std::string geoFile;
    std::vector<std::pair<std::string, std::string>> geoEntries; // block, code
    bool help = false;
    std::string error; // empty when the arguments were understood
};

[[nodiscard]] ServerCommandLine ParseServerCommandLine(std::span<const std::string_view> arguments);
[[nodiscard]] std::string ServerUsageText();
// Exit status: 0 after a clean stop, 1 when the server could not start, 2 for bad arguments.
int RunServer(const ServerCommandLine& options, std::ostream& out, std::ostream& err);

} // namespace NavalBackend
