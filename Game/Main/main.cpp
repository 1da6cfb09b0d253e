// navalbattle: the game. Options are described by --help.
#include "Game/Frame/Program.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return Game::RunProgram(arguments, std::cout, std::cerr);
}
