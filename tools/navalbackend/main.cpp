// navalbackend: the game's backend on this machine (cloud functions and geo lookup).

#include "tools/navalbackend/ServerCommandLine.h"

#include <iostream>
#include <string_view>
#include <vector>

// Turns the command line into server options and runs the server: a parse error prints usage to
// stderr and returns 2, help returns 0, and an error wins over help because it is tested first.
int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const NavalBackend::ServerCommandLine options = NavalBackend::ParseServerCommandLine(arguments);
    if (!options.error.empty())
    {
        std::cerr << "navalbackend: " << options.error << "\n\n" << NavalBackend::ServerUsageText();
        return 2;
    }
    if (options.help)
    {
        std::cout << NavalBackend::ServerUsageText();
        return 0;
    }
    return NavalBackend::RunServer(options, std::cout, std::cerr);
}
