#pragma once
// The program's --find-room mode: start the game's services without a window, connect to
// the realtime server, join or create a room of two, print the room's "C0" and its players
// as they arrive, and stop when the room is full or the time is up.

#include "Game/Frame/CommandLine.h"

#include <iosfwd>

namespace Game
{

// Exit status: EXIT_STATUS_OK once the room is full, EXIT_STATUS_FAILURE when the time ran
// out first or start-up failed.
int RunFindRoom(const ProgramOptions& options, std::ostream& out, std::ostream& err);

} // namespace Game
