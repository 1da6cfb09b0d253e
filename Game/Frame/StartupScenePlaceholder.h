#pragma once
// A stand-in "StartupScene" until the real start-up screen exists: one empty object, so that
// the program has a first scene to open. Registered only when no "StartupScene" is.

namespace Game
{

inline constexpr const char* STARTUP_SCENE_NAME = "StartupScene";

// Registers the stand-in unless a real "StartupScene" is registered.
void RegisterStartupScenePlaceholder();

} // namespace Game
