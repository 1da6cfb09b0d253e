#pragma once
// The program: initialise (options, start-up, first scene), run frames, shut down.

#include "Game/Frame/CommandLine.h"

#include <iosfwd>
#include <span>
#include <string_view>

namespace Game
{

// Parses the arguments after the program name and runs; answers the exit status.
int RunProgram(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

// Runs with parsed options; answers the exit status.
int RunProgram(const ProgramOptions& options, std::ostream& out, std::ostream& err);

} // namespace Game
