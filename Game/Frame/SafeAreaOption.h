#pragma once
// --safe-area: unsafe screen margins on a desktop, where the window has none, so that the
// interface can be seen keeping clear of a phone's notch and rounded corners.

#include "Game/Frame/CommandLine.h"

namespace Game
{

// Gives the screen the margins asked for; margins that do not fit the screen are clamped,
// with a warning naming what was asked and what is used.
void ApplySafeAreaOption(const ProgramOptions& options);

} // namespace Game
